/*
 * Shows a range of pitches as rows, one pitch to a row with the lowest as row 0, and makes the
 * note events that the tools insert. SetPartSetting stores the range that the row and pitch
 * conversions, BuildRows and CreateToolEvent depend on, so it comes first. CreateToolEvent checks
 * the tool and row, derives pitch and duration, and hands over to RynMakeToolEvent, which takes
 * the remaining attributes from a default event or from fixed fallbacks.
 */
#include "music/segment/model/RynMelodyGridModel.h"

#include "common/VrxTrace.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteNames.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2297;
}  // namespace

namespace {
struct ToolCursor {
    uint32_t kind;
    int cursor;
};
// Besides choosing cursors, the table decides which tools work here: CreateToolEvent refuses a
// kind without an entry. The drum kinds that RynMakeToolEvent can build are therefore not
// available through this model.
constexpr ToolCursor kMelodyCursors[] = {
    {RYN_SEG_NOTE, 8324},         {RYN_SEG_NOTE_ROLL, 8325},    {RYN_SEG_DYNAMIC_NOTE, 8334},
    {RYN_SEG_SLIDE_NOTE, 8335},   {RYN_SEG_VIBRATO_NOTE, 8336}, {RYN_SEG_BEND_NOTE, 8339},
    {RYN_SEG_SUSTAIN_NOTE, 8343},
};

// The fallback applies only when there is no default event. If one exists, its answer is used as
// it is, even for an attribute that its kind may not carry.
int32_t DefaultValue(const CKepEventKernel* defaults, uint32_t bit, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    if (defaults == nullptr || defaults->IsNull())
        return fallback;
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(defaults));
    const int32_t value = facade.GetAttribute(bit);
    facade.AttachKernel(nullptr);
    return value;
}
} // namespace

// The caller owns the event returned, and an unknown kind gives null. Attributes are read from the
// defaults by bit, so the default event need not be of the kind being made.
std::unique_ptr<CKepEventKernel> RynMakeToolEvent(uint32_t kind, int32_t pitch, int32_t duration,
                                                  int32_t resolution, const CKepEventKernel* defaults)
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t velocity = DefaultValue(defaults, RYN_ATTR_VELOCITY, 100);
    const int32_t packedTiming = DefaultValue(defaults, RYN_ATTR_TIMING, 0);
    // A packed timing of zero means none was set, and an eighth of the resolution is used: 60
    // ticks at 480.
    const int32_t timing = packedTiming != 0 ? ScaleByFraction(packedTiming, resolution) : resolution / 8;
    const int32_t dynamic = DefaultValue(defaults, RYN_ATTR_DYNAMIC, 0);
    const int32_t depth = DefaultValue(defaults, RYN_ATTR_DYN_DEPTH, 0);
    CRynSegmentEvent facade;
    switch (kind) {
    case RYN_SEG_NOTE:
        facade.MakeNote(duration, pitch, velocity);
        break;
    case RYN_SEG_SUSTAIN_NOTE:
        facade.MakeSustainNote(duration, pitch, velocity, DefaultValue(defaults, RYN_ATTR_SUSTAIN, 0));
        break;
    case RYN_SEG_DYNAMIC_NOTE:
        facade.MakeDynamicNote(duration, pitch, velocity, dynamic, depth);
        break;
    case RYN_SEG_SLIDE_NOTE:
        facade.MakeSlideNote(duration, pitch, velocity, DefaultValue(defaults, RYN_ATTR_INTERVAL, 0),
                             DefaultValue(defaults, RYN_ATTR_SLIDE_RATE, 0));
        break;
    case RYN_SEG_VIBRATO_NOTE:
        facade.MakeVibratoNote(duration, pitch, velocity, dynamic, depth);
        break;
    case RYN_SEG_NOTE_ROLL:
        facade.MakeNoteRoll(duration, timing, pitch, velocity, DefaultValue(defaults, RYN_ATTR_ROLL_DYNAMIC, 0),
                            depth);
        break;
    case RYN_SEG_BEND_NOTE:
        facade.MakeBendNote(duration, pitch, velocity, DefaultValue(defaults, RYN_ATTR_BEND_LIMIT, 2),
                            DefaultValue(defaults, RYN_ATTR_PRECISION, kRynMinBendPoints), nullptr);
        break;
    case RYN_SEG_DRUM_BEAT:
        facade.MakeDrumBeat(duration, pitch, velocity);
        break;
    case RYN_SEG_DRUM_ROLL:
        facade.MakeDrumRoll(duration, timing, pitch, velocity, DefaultValue(defaults, RYN_ATTR_ROLL_DYNAMIC, 0),
                            depth);
        break;
    default:
        return nullptr;
    }
    // Releasing the kernel hands it from the facade to the returned pointer, so it outlives the
    // facade.
    return std::unique_ptr<CKepEventKernel>(facade.ReleaseKernel());
}

CRynMelodyGridModel::CRynMelodyGridModel() = default;
CRynMelodyGridModel::~CRynMelodyGridModel() = default;

// Answers the number of rows, with both ends included: 48 to 72 gives 25. A missing or foreign
// setting asserts, answers 0 and leaves the earlier range in place.
int CRynMelodyGridModel::SetPartSetting(const CKepEventKernel* setting)
{
    CVrxTraceScope trace(kFileId, 3);
    if (setting == nullptr || setting->GetType() != RYN_SEG_NOTE_RANGE) {
        AssertFail(125);
        return 0;
    }
    // The bounds are stored before they are tested, so a refused range stays in the fields;
    // BuildRows repeats the test and then produces no rows.
    lowest_ = setting->GetByte(0);
    highest_ = setting->GetByte(1);
    return lowest_ <= highest_ && highest_ < 128 ? highest_ - lowest_ + 1 : 0;
}

void CRynMelodyGridModel::BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                                    const RynPartRecord*) const
{
    CVrxTraceScope trace(kFileId, 4);
    labels.clear();
    values.clear();
    if (lowest_ > highest_ || highest_ >= 128)
        return;
    // Ascending order makes the index in both lists equal to the row that PitchToRow answers.
    for (int pitch = lowest_; pitch <= highest_; ++pitch) {
        labels.push_back(FormatPitch(pitch, preference_, lowerOctaves_));
        values.push_back(uint8_t(pitch));
    }
}

// An event needs a pitch attribute and a pitch inside the range; otherwise it has no row to stand
// on.
bool CRynMelodyGridModel::AcceptsEvent(const CKepEventKernel& event) const
{
    CVrxTraceScope trace(kFileId, 5);
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const bool accepted = (facade.GetAttributes() & RYN_ATTR_PITCH) != 0 && PitchToRow(facade.GetPitch()) != KEP_NONE;
    facade.AttachKernel(nullptr);
    return accepted;
}

// A row outside the range is a caller's error: it asserts and answers 128, which is no playable
// pitch. With 48 as the lowest pitch, row 12 is 60.
int32_t CRynMelodyGridModel::RowToPitch(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (lowest_ >= 128 || row < 0 || row > highest_ - lowest_) {
        AssertFail(186);
        return 128;
    }
    return uint8_t(lowest_ + row);
}

// Pitches outside the range are expected here, as AcceptsEvent asks about arbitrary events, so
// they give KEP_NONE without an assertion.
int32_t CRynMelodyGridModel::PitchToRow(int32_t pitch) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (lowest_ >= 128 || pitch < lowest_ || pitch > highest_)
        return KEP_NONE;
    return pitch - lowest_;
}

int32_t CRynMelodyGridModel::GetRowHeight(int32_t height, int32_t, int32_t zoom) const
{
    CVrxTraceScope trace(kFileId, 8);
    // At zoom 100, 24 rows fill the height: 600 gives rows of 25.
    return MulDiv(height, zoom, 2400);
}

int32_t CRynMelodyGridModel::GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The header is four and a half rows wide but takes at most a tenth of the width: rows of 20
    // ask for 90, and a width of 800 allows 80.
    return std::min(width / 10, MulDiv(rowHeight, 9, 2));
}

int CRynMelodyGridModel::GetToolCursor(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 10);
    for (const ToolCursor& entry : kMelodyCursors) {
        if (entry.kind == kind)
            return entry.cursor;
    }
    return 0;
}

// Enlarges the base rectangle for kinds drawn beyond their own row. A slide grows towards its
// target, so an interval of -3 with rows of 10 adds 30 at the bottom; an interval of 0 adds one
// row on both sides.
KepRect CRynMelodyGridModel::GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX,
                                          int32_t scrollY) const
{
    CVrxTraceScope trace(kFileId, 11);
    KepRect rect = CRynEventGridModel::GetEventRect(event, tick, scrollX, scrollY);
    const int32_t h = GetLayout()->GetRowHeight();
    CRynSegmentEvent facade;
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    switch (event.GetType()) {
    case RYN_SEG_SLIDE_NOTE: {
        const int32_t interval = facade.GetInterval();
        if (interval < 0) {
            rect.bottom += -interval * h;
        } else if (interval > 0) {
            rect.top -= interval * h;
        } else {
            rect.top -= h;
            rect.bottom += h;
        }
        break;
    }
    case RYN_SEG_VIBRATO_NOTE:
        rect.top -= h;
        rect.bottom += h;
        break;
    case RYN_SEG_BEND_NOTE: {
        // The extent is taken before either edge moves, so both sides grow equally: a height of 10
        // and a limit of 2 make 50 in all.
        const int32_t extent = rect.Height() * facade.GetBendLimit();
        rect.top -= extent;
        rect.bottom += extent;
        break;
    }
    default:
        break;
    }
    facade.AttachKernel(nullptr);
    return rect;
}

std::unique_ptr<CKepEventKernel> CRynMelodyGridModel::CreateToolEvent(uint32_t kind, int32_t row) const
{
    CVrxTraceScope trace(kFileId, 12);
    // Testing the row here avoids the assertion in RowToPitch and gives a plain null instead.
    if (GetToolCursor(kind) == 0 || row < 0 || row > highest_ - lowest_)
        return nullptr;
    const CRynSegmentLayout* layout = GetLayout();
    const SegmentEditState* state = GetState();
    const int32_t resolution = layout->GetResolution();
    // One grid division long: with 4 divisions and a resolution of 480 the new event lasts 120
    // ticks.
    const int32_t duration = ScaleByFraction(MakeFraction(1, layout->GetDivisions()), resolution);
    return RynMakeToolEvent(kind, RowToPitch(row), duration, resolution,
                            state != nullptr && state->defaultPresent ? &state->defaultEvent : nullptr);
}
