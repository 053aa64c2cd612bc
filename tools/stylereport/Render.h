#pragma once
// The offline render of a stream through the software synthesizer, and the two figures the
// report takes of it.
#include "framework/foundation/KepMidiStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace stylereport {

struct Loudness {
    double rmsDb = -1000; // dBFS over the whole render
    double peakDb = -1000;
};

// With a path, the render is also written there as a 16-bit stereo WAVE file.
Loudness RenderLoudness(const CKepMidiStream& stream, const std::string& wavePath = {});

} // namespace stylereport
