// Positions of a section's timeline: bar spans, bar.beat.tick conversion and its text.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/basics/BarLabel.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynTimeSigArray.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr uint16_t kFileId = 2337;
}  // namespace

// The length becomes 0 rather than KEP_NONE and the resolution stays, so AppendBars can follow
// without another Reset.
void CRynTimeSigArray::Clear() {
    CVrxTraceScope trace(kFileId, 5);
    m_length = 0;
    m_timeSigs.clear();
    m_barStarts.RemoveAll();
}

void CRynTimeSigArray::SetResolution(int32_t oldResolution, int32_t newResolution) {
    CVrxTraceScope trace(kFileId, 1);
    // The old resolution is the divisor of the rescaling below, so zero is refused before anything
    // changes.
    if (oldResolution == 0) {
        AssertFail(4);
        return;
    }
    m_barStarts.Scale(oldResolution, newResolution);
    // KEP_NONE marks a length that was never set, and scaling it would turn the mark into an
    // ordinary number. Going from 480 to 960, a length of 1920 becomes 3840.
    if (m_length != KEP_NONE)
        m_length = MulDiv(m_length, newResolution, oldResolution);
    m_resolution = newResolution;
}

KepRange CRynTimeSigArray::GetBarSpan(int32_t bar) const {
    CVrxTraceScope trace(kFileId, 6);
    // For the last bar, bar + 1 equals the bar count, which GetBarStart answers with the total
    // length.
    return {GetBarStart(bar), GetBarStart(bar + 1)};
}

KepRange CRynTimeSigArray::GetBarsSpan(int32_t first, int32_t last) const {
    CVrxTraceScope trace(kFileId, 7);
    return {GetBarStart(first), GetBarStart(last + 1)};
}

int32_t CRynTimeSigArray::GetBarsLength(int32_t first, int32_t last) const {
    CVrxTraceScope trace(kFileId, 4);
    // Both ends are checked before subtracting, because GetBarStart answers 0 for a bad bar and
    // the difference would still look like a length.
    if (first < 0 || first >= GetBarCount() || last < 0 || last >= GetBarCount() || last < first) {
        AssertFail(5);
        return 0;
    }
    return GetBarStart(last + 1) - GetBarStart(first);
}

bool CRynTimeSigArray::TickToBarBeat(RynBarBeat& position, int32_t tick) const {
    CVrxTraceScope trace(kFileId, 8);
    // Past this check FindBar has a bar to return, so its result is used below without a test for
    // KEP_NONE.
    if (tick < 0 || tick >= m_length || GetBarCount() == 0)
        return false;
    const int32_t bar = FindBar(tick);
    const int32_t beat = GetBeatTicks(bar);
    if (beat <= 0)
        return false;
    const int32_t offset = tick - GetBarStart(bar);
    // With 480 ticks to the beat and a bar starting at 1920, tick 2500 has offset 580, which gives
    // beat 1 and tick 100.
    position = {bar, offset / beat, offset % beat};
    return true;
}

int32_t CRynTimeSigArray::BarBeatToTick(const RynBarBeat& position) const {
    CVrxTraceScope trace(kFileId, 9);
    if (position.bar < 0 || position.bar >= GetBarCount() || position.beat < 0 || position.tick < 0)
        return KEP_NONE;
    // The beat is not limited to the bar's own count, so it may run into a later bar: at 480 ticks
    // to the beat, bar 0 beat 5 gives 2400. The 64-bit sum keeps large beats from overflowing
    // before the length check.
    const int64_t tick = int64_t(GetBarStart(position.bar)) + int64_t(GetBeatTicks(position.bar)) * position.beat +
                         position.tick;
    return tick < 0 || tick >= m_length ? KEP_NONE : int32_t(tick);
}

void CRynTimeSigArray::FormatPosition(std::string& text, const RynBarBeat& position, int32_t pickupBars,
                                      const char* format) const {
    CVrxTraceScope trace(kFileId, 10);
    const std::string bar =
        position.bar < 0 ? std::to_string(position.bar) : GetBarLabel(position.bar, pickupBars);
    // The formats are the program's own: "%s", "%d" and "%03d" in this order.
    char buffer[128];
    // Beats are stored from 0 but shown from 1, so beat 1 with tick 5 ends in ".2.005". Text
    // longer than the buffer is cut off.
    std::snprintf(buffer, sizeof buffer, format != nullptr ? format : "%s.%d.%03d", bar.c_str(), position.beat + 1,
                  position.tick);
    text = buffer;
}

bool CRynTimeSigArray::ParsePosition(RynBarBeat& position, std::string_view text, int32_t pickupBars) const {
    CVrxTraceScope trace(kFileId, 11);
    const size_t dot = text.find('.');
    const std::string_view barText = text.substr(0, dot);
    std::string_view beatText;
    std::string_view tickText;
    if (dot != std::string_view::npos) {
        const std::string_view rest = text.substr(dot + 1);
        const size_t second = rest.find('.');
        beatText = rest.substr(0, second);
        if (second != std::string_view::npos)
            tickText = rest.substr(second + 1);
    }
    const int32_t bar = ParseBarLabel(barText, pickupBars);
    if (bar == KEP_NONE || bar < 0 || bar >= GetBarCount())
        return false;
    // The lowest number has no beat before it: beat - 1 would overflow.
    int beat = 1;
    if (!beatText.empty() && !VrxTextToInt(beat, beatText, INT32_MIN + 1, INT32_MAX))
        return false;
    int32_t tick = 0;
    if (!tickText.empty() && !VrxTextToLong(tick, tickText))
        return false;
    // The caller's position is written only after every part has been read, so a failed parse
    // leaves it unchanged. A missing beat or tick counts as 0, and "2.10" after the bar gives beat
    // 1, tick 10.
    position = {bar, beatText.empty() ? 0 : beat - 1, tick};
    return true;
}

std::string RynFormatTicks(int32_t ticks, int32_t unit) {
    CVrxTraceScope trace(kFileId, 12);
    if (unit <= 0)
        return {};
    // The sign is printed apart from the magnitude, since a value such as -100 with unit 480 has a
    // whole part of 0 and would lose it. It comes out as "-0.100".
    const int64_t magnitude = std::llabs(int64_t(ticks));
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%lld.%03lld", ticks < 0 ? "-" : "", static_cast<long long>(magnitude / unit),
                  static_cast<long long>(magnitude % unit));
    return buffer;
}

int32_t RynParseTicks(std::string_view text, int32_t unit) {
    CVrxTraceScope trace(kFileId, 13);
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    int32_t w = 0;
    // An empty whole part or a lone "-" counts as 0, so ".100" and "-.100" can be read.
    if (!whole.empty() && whole != "-" && !VrxTextToLong(w, whole))
        return KEP_NONE;
    int32_t f = 0;
    if (!fraction.empty() && !VrxTextToLong(f, fraction))
        return KEP_NONE;
    // Negated in 64 bits: the lowest 32-bit number has no 32-bit negative.
    const int64_t fraction64 = !whole.empty() && whole.front() == '-' ? -int64_t(f) : int64_t(f);
    // The fraction takes its sign from the text because "-0" reads as plain 0. With unit 480,
    // "-1.100" gives -100 - 480 = -580.
    const int64_t result = fraction64 + int64_t(unit) * w;
    return result < INT32_MIN + 1 || result > INT32_MAX ? KEP_NONE : int32_t(result);
}
