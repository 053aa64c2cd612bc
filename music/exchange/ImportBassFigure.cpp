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
