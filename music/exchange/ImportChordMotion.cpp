#include "music/exchange/ImportChordMotion.h"

#include "common/VrxTraceScope.h"

#include <cstddef>

namespace {
constexpr uint16_t kFileId = 2372;

// Counted over the chord sequences of the 700 tuning charts of tools/chordgen (their written
// charts, not what the renders sound): every change of chord, by the family it leaves, the
// family it reaches and the root's move in semitones up. Each number is the log of the share of
// changes from that family that make the move, half a change added to every cell, against the
// share a chord of the reached family would have on any root; cut off at -2 and 2. Learnt on
// the charts of even or of odd seeds alone, the numbers differ by half a point at most where
// either half saw ten changes or more.
constexpr double kMotion[4][4][12] = {
    {
        { -2.0, -2.0, -0.1, -2.0, -2.0, 1.6, -2.0, 1.5, -2.0, -2.0, -0.9, -0.9 }, // to major
        { -2.0, -2.0, 1.1, -2.0, 0.5, 0.3, -2.0, -1.7, -2.0, 1.5, -2.0, -2.0 }, // to minor
        { 0.4, -1.6, 1.6, -2.0, -0.1, -1.7, -1.7, 1.4, -2.0, 0.1, -2.0, 0.1 }, // to dominant
        { -2.0, 0.4, -2.0, -1.1, 0.6, -2.0, 1.7, 0.0, 0.2, -1.9, -1.9, 1.0 }, // to diminished
    }, // from major
    {
        { -2.0, 0.6, -1.2, 0.6, -2.0, 0.5, -2.0, -1.3, 1.5, -2.0, -0.2, -2.0 }, // to major
        { -2.0, -2.0, 0.4, -2.0, -2.0, 2.0, -2.0, 0.3, -2.0, -2.0, -2.0, -2.0 }, // to minor
        { 0.9, -2.0, 0.1, -0.2, -2.0, 1.8, -2.0, 0.5, -0.5, -0.6, 0.1, -2.0 }, // to dominant
        { -0.6, 0.3, 1.0, -2.0, 1.4, -2.0, -0.8, 0.8, -2.0, -0.3, -2.0, 0.1 }, // to diminished
    }, // from minor
    {
        { -2.0, -2.0, -2.0, -2.0, -2.0, 2.0, -2.0, -2.0, -2.0, -2.0, 0.4, -2.0 }, // to major
        { -2.0, -2.0, 0.6, -2.0, -2.0, 2.0, -2.0, -0.7, -2.0, 0.7, -1.3, -2.0 }, // to minor
        { -2.0, -2.0, -1.5, -2.0, -1.2, 1.4, -2.0, -2.0, -2.0, -1.2, -2.0, -2.0 }, // to dominant
        { -2.0, -0.3, -2.0, -2.0, 1.0, 1.0, -0.8, 0.5, -0.1, -0.8, -2.0, -2.0 }, // to diminished
    }, // from dominant
    {
        { -2.0, 2.0, -2.0, -2.0, -2.0, 1.0, -2.0, -2.0, -2.0, -2.0, -2.0, -2.0 }, // to major
        { -2.0, 2.0, -2.0, -2.0, -2.0, -2.0, -2.0, -2.0, -2.0, -2.0, 0.1, -2.0 }, // to minor
        { 1.0, 1.8, -2.0, -2.0, -2.0, 2.0, -2.0, -2.0, -2.0, -2.0, -2.0, -2.0 }, // to dominant
        { -1.5, 0.7, -1.5, -1.5, 1.0, -1.5, -1.5, -1.5, -1.5, -0.4, -1.5, -1.5 }, // to diminished
    }, // from diminished
};
} // namespace

double ImportChordMotion(ImportChordFamily from, int interval, ImportChordFamily to)
{
    CVrxTraceScope trace(kFileId, 1);
    return kMotion[size_t(from)][size_t(to)][size_t(((interval % 12) + 12) % 12)];
}
