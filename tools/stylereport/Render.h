#pragma once
// The offline render of a stream through the software synthesizer, and the two figures the
// report takes of it.
#include "framework/foundation/KepMidiStream.h"

#include <cstdint>
#include <vector>

namespace stylereport {

struct Loudness {
    double rmsDb = -1000; // dBFS over the whole render
    double peakDb = -1000;
};

Loudness RenderLoudness(const CKepMidiStream& stream);

} // namespace stylereport
