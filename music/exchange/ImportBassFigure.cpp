#include "music/exchange/ImportBassFigure.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2371;

using Move = ImportBassFigure::Move;
using Lowest = ImportBassFigure::Lowest;

// The figures under which the tuning charts of tools/chordgen (700 charts over every groove)
// write a new chord on a bar line over the note its bass begins on, where the reading had it in
// root position: the bass leaving the note upward and not coming back to it in the bar, under
// the lowest note the comping strikes. Chart chords over the note : in root position, in the
// charts of even and of odd seeds apart. Kept: figures heard under four chords or more, written
// over the note half as often again as not in both halves.
struct Learnt {
    Move move;
    Lowest lowest;
};

constexpr Learnt kOverBass[] = {
    { Move::StepUp, Lowest::Bass }, // 12 : 5, 9 : 4
    { Move::StepUp, Lowest::Other }, // 3 : 1, 6 : 1
    { Move::LeapUp, Lowest::Fifth }, // 4 : 2, 4 : 0
    { Move::LeapUp, Lowest::Other }, // 2 : 1, 5 : 0
};
// How the tuning charts write a new chord that comes in on a bar line over its third or seventh
// in the bass, by what the bass does next: over that note (true) or in root position. Chart
// chords over the note : in root position, in the charts of even and of odd seeds apart. Kept:
// moves heard under seven chords or more, written the same way half as often again as the other
// in both halves. A bass that stays on the third, moves to the fifth or leaps up plays its
// figure on it; one that steps down from it passes through, and one that leaps down does so in
// bars of two or four beats (in bars that count in threes it is written either way). A step up
// from the third, and a bass that strikes the note alone in the chord's part of the bar, are
// written either way about as often: not here.
enum class Metre : uint8_t { Any, Duple, Triple };

struct AtBarLine {
    bool overSeventh;
    Move move;
    Metre metre;
    bool over;
    bool rootUnder = true; // also where the comping strikes the root lowest
};

constexpr AtBarLine kAtBarLine[] = {
    { false, Move::Same, Metre::Any, true }, // 46 : 15, 40 : 17
    { false, Move::Fifth, Metre::Any, true }, // 47 : 0, 56 : 0
    // Where the comping strikes the root lowest, a leap up from the third is written either way
    // (10 : 12 over both halves).
    { false, Move::LeapUp, Metre::Any, true, false }, // 31 : 6, 32 : 4
    { false, Move::StepDown, Metre::Any, false }, // 0 : 7, 0 : 10
    { false, Move::WholeStepDown, Metre::Any, false }, // 0 : 8, 2 : 13
    { false, Move::LeapDown, Metre::Duple, false }, // 1 : 3, 1 : 2
    { true, Move::Same, Metre::Any, true }, // 5 : 1, 8 : 0
    { true, Move::WholeStepUp, Metre::Any, true }, // 4 : 0, 4 : 0
};
} // namespace

ImportBassFigure::Move ImportBassMove(int from, int to)
{
    CVrxTraceScope trace(kFileId, 1);
    if (to < 0 || from < 0)
        return Move::None;
    const int step = to - from;
    if (step == 7 || step == 6)
        return Move::Fifth;
    if (step == 0)
        return Move::Same;
    if (step > 0)
        return step == 1 ? Move::StepUp : step == 2 ? Move::WholeStepUp : Move::LeapUp;
    return step == -1 ? Move::StepDown : step == -2 ? Move::WholeStepDown : Move::LeapDown;
}

bool ImportWritesOverBass(const ImportBassFigure& figure)
{
    CVrxTraceScope trace(kFileId, 2);
    if (figure.barLine && !figure.goingOn && figure.guided && !figure.bassBefore) {
        const Metre metre = figure.triple ? Metre::Triple : Metre::Duple;
        for (const AtBarLine& learnt : kAtBarLine) {
            if (learnt.overSeventh == figure.overSeventh && learnt.move == figure.move
                && (learnt.metre == Metre::Any || learnt.metre == metre)
                && (learnt.rootUnder || figure.lowest != Lowest::Root))
                return learnt.over;
        }
    }
    if (!figure.overBass && figure.barLine && !figure.goingOn && !figure.returns) {
        for (const Learnt& learnt : kOverBass) {
            if (learnt.move == figure.move && learnt.lowest == figure.lowest)
                return true;
        }
    }
    // Inside a bar over a bass that moves on: of the 40 chart chords the reading had over the
    // note inside a bar, 6 were written so.
    if (!figure.barLine && !figure.staysAfter)
        return false;
    return figure.overBass;
}
