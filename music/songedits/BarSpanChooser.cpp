/*
 * Resolves an initial span of bars into the entire song, a bar range or a marker's span, and keeps
 * the two ends in order as the user changes them. SetRange only stores the setup and the markers;
 * the span and the mode are stale until SetMode runs, so the two are called in that order. Each
 * SetMode starts from the stored setup again and drops ends chosen since. The free function at the
 * end makes a similar choice for a single location.
 */
#include "music/songedits/BarSpanChooser.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2289;
}  // namespace

namespace {
constexpr int32_t kNone = INT32_MIN;
} // namespace

void CRynBarSpanChooser::SetRange(const RynBarSpanSetup& setup)
{
    CVrxTraceScope trace(kFileId, 1);
    m_setup = setup;
    // Text that cannot be read leaves no markers at all, so a later marker mode takes its path
    // without markers.
    if (!m_markers.FromText(setup.markers))
        m_markers.RemoveAll();
}

int32_t CRynBarSpanChooser::MarkerEnd(int index) const
{
    CVrxTraceScope trace(kFileId, 2);
    return m_markers.GetLastPosition(index, m_setup.bars);
}

void CRynBarSpanChooser::SetMode(int mode)
{
    CVrxTraceScope trace(kFileId, 3);
    const int32_t first = m_setup.first;
    const int32_t last = m_setup.last;
    if (mode == 0) {
        // A negative first bar skips the search, and the negative result then rules out a match
        // with a marker in the tests below.
        const int exact = first >= 0 ? m_markers.FindExact(first) : INT32_MIN;
        // Without a last bar, only a marker exactly on the first bar selects marker mode, and not
        // at bar 0 or at the first bar after the pickups. With 2 pickups, a marker at bar 2 still
        // opens as the entire song.
        if (last == kNone)
            mode = exact >= 0 && first != 0 && first != m_setup.pickups ? kMarker : kEntireSong;
        else if (first == 0 && last == m_setup.bars - 1)
            mode = kEntireSong;
        else if (exact >= 0 && MarkerEnd(exact) == last)
            mode = kMarker;
        else
            mode = kBars;
    }
    m_mode = mode;
    m_marker = -1;
    if (mode == kBars) {
        m_first = first;
        m_last = last == kNone ? first : last;
    } else if (mode == kMarker && m_markers.GetCount() > 0) {
        // Before the first marker there is none to stand on: the first marker is shown.
        m_marker = std::max(0, first >= 0 ? m_markers.FindAtOrBefore(first) : 0);
        m_first = m_markers.GetTick(m_marker);
        m_last = MarkerEnd(m_marker);
    } else if (mode == kMarker) {
        // Marker mode without markers shows the same span as bar mode, and m_marker stays -1.
        m_first = first;
        m_last = last == kNone ? first : last;
    } else {
        m_first = 0;
        m_last = m_setup.bars - 1;
    }
}

void CRynBarSpanChooser::SetFirst(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 4);
    m_first = bar;
    // Choosing first bar 9 in the span 4 to 6 gives 9 to 9: the other end is moved only as far as
    // needed.
    if (m_last < bar)
        m_last = bar;
}

void CRynBarSpanChooser::SetLast(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 5);
    m_last = bar;
    if (m_first > bar)
        m_first = bar;
}

void CRynBarSpanChooser::SetMarker(int index)
{
    CVrxTraceScope trace(kFileId, 6);
    // An index out of range leaves marker and span as they were.
    if (index < 0 || index >= m_markers.GetCount())
        return;
    m_marker = index;
    m_first = m_markers.GetTick(index);
    m_last = MarkerEnd(index);
}

int RynGotoOpeningMode(const CRynMarkerIndex& markers, int32_t location, bool preferBar, bool preferMarker)
{
    CVrxTraceScope trace(kFileId, 7);
    // The bar preference is tested first, so it wins when both are set, and marker mode is never
    // answered without markers.
    if (preferBar || markers.GetCount() == 0 || location < 0)
        return 1;
    if (preferMarker)
        return 2;
    const int at = markers.FindAtOrBefore(location);
    return at >= 0 && markers.GetTick(at) == location ? 2 : 1;
}
