/*
 * Presents a chord's voices as the rows of an event grid, and draws, edits and creates the hits
 * that play ranges of them. The part setting fixes the tone count, which bounds the labels, the
 * events accepted and the rows a tool may use. Pitches are not stored here: the lookups read them
 * from the voicings of the harmony that the layout holds. The header width must be asked for
 * before the strip rectangle, because it also sets the strip height.
 */
#include "music/segment/model/RynRhythmGridModel.h"

#include "common/VrxTrace.h"
#include "music/basics/MusicTime.h"
#include "music/events/ChordHitTiming.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/tracks/RynLinkContext.h"
#include "music/theory/RynPitchArray.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2299;
}  // namespace

namespace {
// "Tone %d": a voice row's label.
constexpr uint32_t kStrToneNumber = 10294;

struct ToolCursor {
    uint32_t kind;
    int cursor;
};
// Also the list of kinds this grid can create: CreateToolEvent refuses a kind without an entry, so
// a new tool needs a line here as well as a case there.
constexpr ToolCursor kCursors[] = {
    {RYN_SEG_CHORD_HIT, 8320},     {RYN_SEG_STRUM_CHORD, 8321}, {RYN_SEG_SLIDE_CHORD, 8337},
    {RYN_SEG_VIBRATO_CHORD, 8338}, {RYN_SEG_BEND_CHORD, 8340},  {RYN_SEG_HUMAN_CHORD, 8342},
    {RYN_SEG_SUSTAIN_CHORD, 8344},
};

// Lends the event to a facade and detaches it before the facade goes out of scope, so that the
// facade keeps no hold on a kernel it does not own. The fallback answers only for a null pointer
// or null event, not for an attribute the kind lacks.
int32_t Value(const CKepEventKernel* event, uint32_t bit, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    if (event == nullptr || event->IsNull())
        return fallback;
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(event));
    const int32_t value = facade.GetAttribute(bit);
    facade.AttachKernel(nullptr);
    return value;
}
} // namespace

CRynRhythmGridModel::CRynRhythmGridModel() = default;
CRynRhythmGridModel::~CRynRhythmGridModel() = default;

int CRynRhythmGridModel::SetPartSetting(const CKepEventKernel* setting)
{
    CVrxTraceScope trace(kFileId, 2);
    if (setting == nullptr || setting->GetType() != RYN_SEG_CHORD_RANGE) {
        AssertFail(130);
        return toneCount_ = 0;
    }
    toneCount_ = std::max(0, int32_t(setting->GetDword(0)));
    return toneCount_;
}

void CRynRhythmGridModel::BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                                    const RynPartRecord*) const
{
    CVrxTraceScope trace(kFileId, 3);
    labels.clear();
    values.clear();
    const std::string form = KepLoadString(kStrToneNumber);
    for (int32_t tone = 1; tone <= toneCount_; ++tone) {
        char text[64];
        std::snprintf(text, sizeof text, form.c_str(), tone);
        labels.push_back(text);
        // Labels count from 1 and rows from 0. The value 128 lies above the MIDI range of 0 to
        // 127, since a voice has no pitch until a chord gives it one.
        values.push_back(128);
    }
}

bool CRynRhythmGridModel::AcceptsEvent(const CKepEventKernel& event) const
{
    CVrxTraceScope trace(kFileId, 4);
    const int32_t low = Value(&event, RYN_ATTR_LOW_TONE, -1);
    const int32_t high = Value(&event, RYN_ATTR_HIGH_TONE, -1);
    // The whole range must lie on existing rows: with 4 tones, voices 1 to 3 pass and 2 to 4 do
    // not.
    return low >= 0 && high >= low && high < toneCount_;
}

int32_t CRynRhythmGridModel::RowToPitch(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 5);
    const CRynLinkContext* context = GetLayout() != nullptr ? GetLayout()->GetHarmony() : nullptr;
    if (context == nullptr || row < 0)
        return 128;
    const int item = context->FindFirstVoiced();
    if (item < 0 || item >= context->GetItemCount())
        return 128;
    const CRynPitchArray& voicing = context->GetItem(item).pitches;
    return row < voicing.GetCount() ? voicing.GetAt(row) : 128;
}

int32_t CRynRhythmGridModel::RowToPitchAt(int32_t row, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 21);
    const CRynLinkContext* context = GetLayout() != nullptr ? GetLayout()->GetHarmony() : nullptr;
    if (context == nullptr || row < 0)
        return 128;
    // The chord that sounds there; without a place, the first chord that has a voicing.
    const int covering = tick != KEP_NONE ? context->FindItem(tick) : KEP_NONE;
    // The fallback replaces the chord, not the voice: if the covering chord has 3 pitches, row 3
    // gives 128 even when the first voiced chord has a fourth.
    const int item = covering != KEP_NONE ? covering : context->FindFirstVoiced();
    if (item < 0 || item >= context->GetItemCount())
        return 128;
    const CRynPitchArray& voicing = context->GetItem(item).pitches;
    return row < voicing.GetCount() ? voicing.GetAt(row) : 128;
}

// The inverse of RowToPitch, against the same first voiced chord. A pitch that the voicing holds
// twice gives the lower row; one it lacks gives KEP_NONE.
int32_t CRynRhythmGridModel::PitchToRow(int32_t pitch) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynLinkContext* context = GetLayout() != nullptr ? GetLayout()->GetHarmony() : nullptr;
    if (context == nullptr)
        return KEP_NONE;
    const int item = context->FindFirstVoiced();
    if (item < 0 || item >= context->GetItemCount())
        return KEP_NONE;
    const CRynPitchArray& voicing = context->GetItem(item).pitches;
    for (int i = 0; i < voicing.GetCount(); ++i) {
        if (voicing.GetAt(i) == pitch)
            return i;
    }
    return KEP_NONE;
}

int32_t CRynRhythmGridModel::GetRowHeight(int32_t height, int32_t rows, int32_t) const
{
    CVrxTraceScope trace(kFileId, 7);
    // The rows share 13/16 of the height whatever the zoom: 320 pixels and 4 rows give 260 / 4 =
    // 65 each.
    return std::max(0, height * 13 / 16 / std::max(1, rows));
}

int32_t CRynRhythmGridModel::GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t) const
{
    CVrxTraceScope trace(kFileId, 8);
    // A width of 960 gives a header of 1520 / 19 = 80 and, with rows of 65, a strip of 26.
    const int32_t header = MulDiv(width + 560, 1, 19);
    stripHeight_ = std::min(rowHeight, header / 3);
    return header;
}

KepRect CRynRhythmGridModel::GetStripRect(const KepRect& client, int32_t scrollX, int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 9);
    const CRynSegmentLayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsValid() || layout->GetShownHarmony() == nullptr || stripHeight_ <= 0)
        return KepRect{};
    const int32_t s = stripHeight_;
    KepRect strip{layout->TickToViewX(0, scrollX), 0, layout->TickToViewX(layout->GetLength(), scrollX), 0};
    if (layout->IsRulerOnTop()) {
        const int32_t y0 = layout->RowToViewY(0, scrollY);
        const int32_t gap = client.bottom - y0;
        // With room for three strip heights, the strip stands one height below the rows; with
        // less, it is centred in the gap: s = 20, y0 = 260 and a bottom of 300 give 270 to 290.
        strip.top = gap < 3 * s ? y0 + (client.bottom - s - y0) / 2 : y0 + s;
        strip.bottom = strip.top + s;
    } else {
        const int32_t y1 = layout->RowToViewY(layout->GetRows(), scrollY);
        strip.bottom = y1 < 3 * s ? y1 - (y1 - s) / 2 : y1 - s;
        strip.top = strip.bottom - s;
    }
    return strip;
}

int32_t CRynRhythmGridModel::GetLeftMargin(int32_t halfQuarter) const
{
    CVrxTraceScope trace(kFileId, 10);
    return MulDiv(halfQuarter, 3, 2);
}

int CRynRhythmGridModel::GetToolCursor(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 11);
    for (const ToolCursor& entry : kCursors) {
        if (entry.kind == kind)
            return entry.cursor;
    }
    return 0;
}

CKepQuadril CRynRhythmGridModel::GetEventShape(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                               int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 12);
    const CRynSegmentLayout* layout = GetLayout();
    const int32_t low = Value(&event, RYN_ATTR_LOW_TONE, 0);
    const int32_t high = Value(&event, RYN_ATTR_HIGH_TONE, 0);
    const int32_t duration = Value(&event, RYN_ATTR_DURATION, 0);
    const int32_t x1 = layout->TickToViewX(tick, scrollX);
    const int32_t x2 = layout->TickToViewX(tick + duration, scrollX);
    const int32_t rows = layout->GetRows();
    // RowToViewY gives a row's lower edge, so the top of the highest voice is the edge of the next
    // row. The clamp keeps a range beyond the rows from tripping the layout's assertion.
    const int32_t yt = layout->RowToViewY(std::clamp(high + 1, 0, rows), scrollY);
    const int32_t yb = layout->RowToViewY(std::clamp(low, 0, rows), scrollY);
    CKepQuadril shape;
    if (event.GetType() == RYN_SEG_STRUM_CHORD) {
        const int32_t n = high - low + 1;
        const int32_t timing = Value(&event, RYN_ATTR_TIMING, 0);
        // Timing is the spread per voice, so the whole spread is Timing * n ticks, and l is half
        // of that in pixels: Timing 30, 4 voices, Z 32 and resolution 480 give 8. A positive
        // Timing leans the top to the right, the low voices entering first.
        const int32_t l = MulDiv(timing, layout->GetZ() * n, std::max(1, layout->GetResolution()));
        // In a long strum each voice's end is shifted by its own offset, so the end slants like
        // the start; otherwise the voices stop together. MarkSounding draws the same distinction.
        const bool slantedEnd = IsLongStrum(timing, duration, n);
        shape.SetCorners(x1 + l, yt, slantedEnd ? x2 + l : x2, yt, slantedEnd ? x2 - l : x2, yb, x1 - l, yb);
    } else {
        shape.SetCorners(x1, yt, x2, yt, x2, yb, x1, yb);
    }
    return shape;
}

KepRect CRynRhythmGridModel::GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                          int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 13);
    KepRect rect = CRynEventGridModel::GetEventRect(event, tick, scrollX, scrollY);
    if (event.GetType() == RYN_SEG_HUMAN_CHORD) {
        // Voices of a human hit may enter ahead of its tick, so the rectangle grows leftward by
        // half the spread: Timing 20 on voices 0 to 3 gives 30 ticks.
        const int32_t spread = Value(&event, RYN_ATTR_TIMING, 0) *
                               (Value(&event, RYN_ATTR_HIGH_TONE, 0) - Value(&event, RYN_ATTR_LOW_TONE, 0)) / 2;
        rect.left -= GetLayout()->TicksToPixels(spread);
    }
    return rect;
}

uint32_t CRynRhythmGridModel::GetHandleAttribute(const CKepEventKernel& event, int handle) const
{
    CVrxTraceScope trace(kFileId, 14);
    const bool strum = event.GetType() == RYN_SEG_STRUM_CHORD;
    // Handles 2 and 6 move the ends of the voice range. On a strum, 1 and 7 change the lean
    // instead of the length, and 3 and 5 have no attribute, reported as 0.
    switch (handle) {
    case 1: case 7:
        return strum ? RYN_ATTR_TIMING : RYN_ATTR_DURATION;
    case 2:
        return RYN_ATTR_HIGH_TONE;
    case 3: case 5:
        return strum ? 0 : RYN_ATTR_DURATION;
    case 4: case 8:
        return RYN_ATTR_DURATION;
    case 6:
        return RYN_ATTR_LOW_TONE;
    default:
        return 0;
    }
}

// Marks are indexed by voice, not by pitch, and are set but not cleared here, so one array can
// gather several events. A kind that lacks one of the four attributes marks nothing.
void CRynRhythmGridModel::MarkSounding(std::array<uint8_t, 128>& marks, int index, int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 15);
    const CRynSegment* segment = GetSegment();
    if (segment == nullptr || index < 0 || index >= segment->GetCount())
        return;
    const CKepEventKernel* event = segment->GetEvent(index);
    const uint32_t kind = event->GetType();
    for (uint32_t bit : {RYN_ATTR_LOW_TONE, RYN_ATTR_HIGH_TONE, RYN_ATTR_DURATION, RYN_ATTR_VELOCITY})
        if (GetAttributeSlot(kind, bit) == KEP_NONE)
            return;
    if (Value(event, RYN_ATTR_VELOCITY, 0) == 0)
        return;
    const int32_t t0 = segment->GetTime(index);
    const int32_t b = tick - t0;
    const int32_t d = Value(event, RYN_ATTR_DURATION, 0);
    const int32_t low = Value(event, RYN_ATTR_LOW_TONE, 0);
    const int32_t high = Value(event, RYN_ATTR_HIGH_TONE, -1);
    const int32_t n = high - low + 1;
    if (n <= 0 || low < 0 || high >= 128)
        return;
    std::vector<int32_t> offsets;
    bool longStrum = false;
    const int32_t timing = Value(event, RYN_ATTR_TIMING, 0);
    if (kind == RYN_SEG_STRUM_CHORD) {
        MakeStrumOffsets(offsets, n, timing);
        longStrum = IsLongStrum(timing, d, n);
    } else if (kind == RYN_SEG_HUMAN_CHORD) {
        // Seeded as the hit plays: by its tick within its bar.
        const int32_t inBar = GetLayout() != nullptr ? GetLayout()->TickInBar(t0) : KEP_NONE;
        MakeHumanOffsets(offsets, n, timing, d, inBar != KEP_NONE ? inBar : t0);
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t o = size_t(i) < offsets.size() ? offsets[size_t(i)] : 0;
        // Without offsets, the hit sounds from 0 up to but not including d. With them, a voice
        // starts at o and stops at d, or at d + o in a long strum: d = 480 and o = 30 give 30 to
        // 479, or 30 to 509. A negative o sounds before the tick.
        const bool sounds = offsets.empty() ? b >= 0 && b < d : b >= o && b < (longStrum ? d + o : d);
        if (sounds)
            marks[size_t(low + i)] = 1;
    }
}

// A timing limit of 120 and 4 tones give 120 * 4 / 2 + 1 = 241 ticks; the extra tick covers the
// half lost when the product is odd.
int32_t CRynRhythmGridModel::GetSoundingLead() const
{
    CVrxTraceScope trace(kFileId, 16);
    // The spread per voice is at most the timing limit; half the voices come before the tick.
    return GetTimingLimit() * std::max(1, toneCount_) / 2 + 1;
}

// The segment's default step in ticks, or a quarter of the resolution without a segment. It needs
// a layout in either case, and is at least 1.
int32_t CRynRhythmGridModel::GetTimingLimit() const
{
    CVrxTraceScope trace(kFileId, 17);
    const CRynSegment* segment = GetSegment();
    const int32_t resolution = GetLayout()->GetResolution();
    return std::max(1, segment != nullptr ? ScaleByFraction(segment->GetDefaultStep(), resolution) : resolution / 4);
}

KepRect CRynRhythmGridModel::GetTimingLimits(int handle) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (handle != 1 && handle != 7) {
        AssertFail(652);
        return KepRect{};
    }
    const CRynSegment* segment = GetSegment();
    const int32_t b = GetTimingLimit();
    // The rectangle carries distances, not coordinates. With b = 120 and Timing 30, Timing can
    // fall by 150 and rise by 90: handle 1 gives left 150 and right 90, handle 7 the reverse. The
    // smallest room in the selection counts, so that one shift suits all of it.
    KepRect limits{kRynNoLimit, 0, kRynNoLimit, 0};
    for (int32_t index : GetSelection()) {
        const int32_t t = Value(segment->GetEvent(index), RYN_ATTR_TIMING, 0);
        const int32_t plus = t + b;
        const int32_t minus = b - t;
        limits.left = std::min(limits.left, handle == 1 ? plus : minus);
        limits.right = std::min(limits.right, handle == 1 ? minus : plus);
    }
    if (!HasSelection())
        return KepRect{};
    return limits;
}

void CRynRhythmGridModel::ShiftTiming(int32_t delta)
{
    CVrxTraceScope trace(kFileId, 19);
    CRynSegment* segment = GetSegment();
    const int32_t b = GetTimingLimit();
    for (int32_t index : GetSelection()) {
        CRynSegmentEvent facade;
        facade.SetKernel(segment->GetEvent(index));
        if ((facade.GetAttributes() & RYN_ATTR_TIMING) == 0)
            continue;
        const int32_t timing = facade.GetTiming() + delta;
        // The drag holds the shift to the timing limits: a shift past them is a caller's fault.
        if (timing < -b || timing > b)
            AssertFail(3154);
        facade.SetTiming(std::clamp(timing, -b, b));
        segment->SetAt(index, facade.GetOwnedKernel());
    }
}

std::unique_ptr<CKepEventKernel> CRynRhythmGridModel::CreateToolEvent(uint32_t kind, int32_t row) const
{
    CVrxTraceScope trace(kFileId, 20);
    if (GetToolCursor(kind) == 0 || row < 0 || row >= toneCount_)
        return nullptr;
    const CRynSegmentLayout* layout = GetLayout();
    const SegmentEditState* state = GetState();
    const CKepEventKernel* defaults = state != nullptr && state->defaultPresent ? &state->defaultEvent : nullptr;
    const int32_t resolution = layout->GetResolution();
    const int32_t d = ScaleByFraction(MakeFraction(1, layout->GetDivisions()), resolution);
    const int32_t packed = Value(defaults, RYN_ATTR_TIMING, 0);
    // The default event holds Timing as a packed fraction, whereas a hit on the grid holds ticks.
    // Zero, or no default event, gives a sixteenth of the resolution: 30 ticks at 480.
    const int32_t t = packed != 0 ? ScaleByFraction(packed, resolution) : resolution / 16;
    const int32_t velocity = Value(defaults, RYN_ATTR_VELOCITY, 100);
    const int32_t equalize = Value(defaults, RYN_ATTR_EQUALIZE, 0);
    const int32_t depth = Value(defaults, RYN_ATTR_EQ_DEPTH, 0);
    CRynSegmentEvent facade;
    // The row serves as both lowest and highest tone, so a new hit covers a single voice.
    switch (kind) {
    case RYN_SEG_CHORD_HIT:
        facade.MakeChordHit(d, row, row, velocity, equalize, depth);
        break;
    case RYN_SEG_STRUM_CHORD:
        facade.MakeStrumChord(d, t, row, row, velocity, equalize, depth);
        break;
    case RYN_SEG_HUMAN_CHORD:
        facade.MakeHumanChord(d, t, row, row, velocity, equalize, depth);
        break;
    case RYN_SEG_SLIDE_CHORD:
        facade.MakeSlideChord(d, row, row, velocity, equalize, depth, Value(defaults, RYN_ATTR_INTERVAL, 0),
                              Value(defaults, RYN_ATTR_SLIDE_RATE, 0));
        break;
    case RYN_SEG_VIBRATO_CHORD:
        facade.MakeVibratoChord(d, row, row, velocity, equalize, depth, Value(defaults, RYN_ATTR_DYNAMIC, 0),
                                Value(defaults, RYN_ATTR_DYN_DEPTH, 0));
        break;
    case RYN_SEG_BEND_CHORD:
        facade.MakeBendChord(d, row, row, velocity, equalize, depth, Value(defaults, RYN_ATTR_BEND_LIMIT, 2),
                             Value(defaults, RYN_ATTR_PRECISION, kRynMinBendPoints), nullptr);
        break;
    case RYN_SEG_SUSTAIN_CHORD:
        facade.MakeSustainChord(d, row, row, velocity, equalize, depth, Value(defaults, RYN_ATTR_SUSTAIN, 0));
        break;
    default:
        return nullptr;
    }
    return std::unique_ptr<CKepEventKernel>(facade.ReleaseKernel());
}
