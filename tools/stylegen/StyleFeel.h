#pragma once
// The feel of one style: where each grid step falls (swing relaxed with the tempo), and the
// seeded human offsets and velocities of its notes. Every value is a pure function of the
// style and the note's place, so the library comes out the same on every build.
#include "tools/stylegen/StyleDescription.h"

#include <cstdint>

namespace stylegen {

class StyleFeel {
public:
    StyleFeel(const StyleFamily& family, const StyleVariation& variation, int32_t ticksPerQuarter, int32_t barTicks);

    // The tick of a grid step within its bar, and the ticks to the next step.
    int32_t StepTick(int step) const;
    int32_t StepLength(int step) const;
    int StepsPerBeat() const { return m_stepsPerBeat; }

    // A seed for one note: the bar it is written in, its lane and its step.
    uint32_t Seed(int bar, int lane, int step) const;

    // `shaded`: the note's lane writes its own dynamics (ghosts, soft notes, accents), which
    // the hand accents then leave as written.
    int DrumVelocity(uint8_t drum, char mark, int step, int boost, uint32_t seed, bool shaded = false) const;
    // Signed ticks a drum note leaves the grid by: the family's spread, the backbeat's lean.
    int32_t DrumOffset(uint8_t drum, int step, uint32_t seed) const;
    int BassVelocity(int step, bool shortNote, int boost, uint32_t seed) const;
    int CompVelocity(bool accent, int step, int boost, uint32_t seed) const;
    int GhostVelocity(int boost, uint32_t seed) const;
    int PadVelocity(int boost, uint32_t seed) const;
    // Ticks a bass note or chord hit sits behind the grid (never ahead: it keeps its chord).
    int32_t LateOffset(bool bass, uint32_t seed) const;
    // The spread of a chord hit's tones, in ticks.
    int32_t ChordSpread() const;

private:
    int32_t MsToTicks(double ms) const;
    static int Draw(uint32_t seed, int salt, int range); // -range..range, triangular

    const FamilyFeel& m_feel;
    int m_tempo;
    int32_t m_quarter;
    int32_t m_barTicks;
    int m_steps;
    int m_stepsPerBeat;
    double m_swing;
    uint32_t m_styleSeed;
};

} // namespace stylegen
