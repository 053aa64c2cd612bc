#pragma once
// The level of each part in a style's mix. The General MIDI instruments of the synthesizer
// differ in loudness by more than 10 dB (a clean or driven guitar or a synth lead against a
// piano), so each part's channel volume takes its instrument's trim.
#include <cstdint>
#include <string_view>

namespace stylegen {

enum class MixPart { Drums, Bass, Comp, Pad };

// The channel volume (7-bit) and pan (7-bit, 64 the centre) of a part playing a program.
// Comping that stabs, without the pedal, sits a little higher: a short chord is heard softer
// than a held one.
int PartLevel(MixPart part, uint8_t program, bool stabs = false);
int PartPan(MixPart part);

// dB the comping part of a style is set above the level its instrument gives it, so that it
// is heard where its family wants it beside the bass: its RMS in the offline render over
// Main A, against the bass's, 0 to 4 dB over it for a rock or blues guitar, within 2 dB of
// it otherwise. How short its chords are, how many voices they have and how its instrument
// decays all count, so the figure is measured (kes_stylereport's "comping over bass" column,
// and the style tests hold it), not worked out from the notes.
double CompTrimDb(std::string_view style);

} // namespace stylegen
