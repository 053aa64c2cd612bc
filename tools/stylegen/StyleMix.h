#pragma once
// The level of each part in a style's mix. The General MIDI instruments of the synthesizer
// differ in loudness by more than 10 dB (a clean or driven guitar or a synth lead against a
// piano), so each part's channel volume takes its instrument's trim.
#include <cstdint>

namespace stylegen {

enum class MixPart { Drums, Bass, Comp, Pad };

// The channel volume (7-bit) and pan (7-bit, 64 the centre) of a part playing a program.
// Comping that stabs, without the pedal, sits a little higher: a short chord is heard softer
// than a held one.
int PartLevel(MixPart part, uint8_t program, bool stabs = false);
int PartPan(MixPart part);

} // namespace stylegen
