#include "music/exchange/ImportBassFigure.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2371;

using Move = ImportBassFigure::Move;
using Lowest = ImportBassFigure::Lowest;

// The figures a musician writes other than the reading would, with the chart chords found over
// them in the tuning charts of tools/chordgen (700 charts, every groove; even and odd seeds
// apart): written over the bass note, in root position. Only figures heard under four chords
// or more, and written one way half as often again as the other in both halves, are kept.
struct Learnt {
    bool overBass;
    bool barLine;
    bool goingOn;
    Move move;
    Lowest lowest;
    bool written;
};

// A new chord on a bar line, read in root position, its bass leaving the note upward and not
// coming back to it in the bar: a pattern played on the slash note, not a walk through it.
constexpr Learnt kLearnt[] = {
    { false, true, false, Move::StepUp, Lowest::Bass, true }, // 12 : 5, 9 : 4
    { false, true, false, Move::StepUp, Lowest::Other, true }, // 3 : 1, 6 : 1
    { false, true, false, Move::LeapUp, Lowest::Fifth, true }, // 4 : 2, 4 : 0
    { false, true, false, Move::LeapUp, Lowest::Other, true }, // 2 : 1, 5 : 0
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
    for (const Learnt& learnt : kLearnt) {
        if (!figure.returns && learnt.overBass == figure.overBass && learnt.barLine == figure.barLine
            && learnt.goingOn == figure.goingOn && learnt.move == figure.move && learnt.lowest == figure.lowest)
            return learnt.written;
    }
    // Inside a bar, over a bass that moves on (40 chords: 6 written over the note, 34 not).
    if (!figure.barLine && !figure.staysAfter)
        return false;
    return figure.overBass;
}
