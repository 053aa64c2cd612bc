/*
 * Maps the rows of a drum grid to the pitches of a drum kit and back. The kit index is built from
 * the part's drum kit event and is the one source for row count, labels, acceptance of events and
 * new events, so it has to be set before the rows mean anything. Rows run from 0 to the kit's
 * count less one, and a pitch missing from the kit has no row.
 */
#include "music/segment/model/RynDrumGridModel.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynMelodyGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2293;
constexpr uint32_t kStrUnnamedDrum = 10361;
}  // namespace

CRynDrumGridModel::CRynDrumGridModel() = default;
CRynDrumGridModel::~CRynDrumGridModel() = default;

// Returns the number of rows the kit gives. A null or differently typed setting is reported and
// yields 0, while the kit built earlier stays in place.
int CRynDrumGridModel::SetPartSetting(const CKepEventKernel* setting)
{
    CVrxTraceScope trace(kFileId, 1);
    if (setting == nullptr || setting->GetType() != RYN_SEG_DRUM_KIT) {
        AssertFail(120);
        return 0;
    }
    kit_.Build(setting, nullptr);
    return kit_.GetCount();
}

void CRynDrumGridModel::BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                                  const RynPartRecord* part) const
{
    CVrxTraceScope trace(kFileId, 2);
    labels.clear();
    values.clear();
    // Labels and values grow together, so the same index in both lists is the same row.
    for (int row = 0; row < kit_.GetCount(); ++row) {
        const int pitch = kit_.GetPitch(row);
        // The namer is optional; without one, or when it has no name for the pitch, the label
        // falls back to a numbered text.
        std::string name = namer_ ? namer_(pitch, part) : std::string();
        if (name.empty()) {
            std::string format = KepLoadString(kStrUnnamedDrum);
            if (format.empty())
                format = "Drum #%d";
            name = VrxFormatText(format, {pitch});
        }
        // Cuts the label to 30 characters of the string; shorter names pass whole.
        labels.push_back(name.substr(0, 30));
        values.push_back(uint8_t(pitch));
    }
}

bool CRynDrumGridModel::AcceptsEvent(const CKepEventKernel& event) const
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSegmentEvent facade;
    // The cast is only there because the facade takes a mutable record; nothing is written, and
    // the record is detached again before the facade goes.
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const bool accepted = (facade.GetAttributes() & RYN_ATTR_PITCH) != 0 && PitchToRow(facade.GetPitch()) != KEP_NONE;
    facade.AttachKernel(nullptr);
    return accepted;
}

int32_t CRynDrumGridModel::RowToPitch(int32_t row) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (row < 0 || row >= kit_.GetCount()) {
        AssertFail(194);
        // 128 lies just above the pitches PitchToRow takes, so an invalid row cannot be mistaken
        // for a drum.
        return 128;
    }
    return kit_.GetPitch(row);
}

int32_t CRynDrumGridModel::PitchToRow(int32_t pitch) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (pitch < 0 || pitch > 127)
        return KEP_NONE;
    const int32_t row = kit_.GetRow(pitch);
    // The index's answer is checked against the row count, so callers need to test for KEP_NONE
    // only.
    return row >= 0 && row < kit_.GetCount() ? row : KEP_NONE;
}

int32_t CRynDrumGridModel::GetRowHeight(int32_t height, int32_t, int32_t zoom) const
{
    CVrxTraceScope trace(kFileId, 6);
    // At zoom 100 a row takes a twelfth of the height: 600 * 100 / 1200 = 50.
    return MulDiv(height, zoom, 1200);
}

int32_t CRynDrumGridModel::GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t) const
{
    CVrxTraceScope trace(kFileId, 7);
    // Nine row heights, but no more than a sixth of the width: with rows of 20 and a width of 900
    // the limit wins, 150 against 180.
    return std::min(9 * rowHeight, width / 6);
}

int CRynDrumGridModel::GetToolCursor(uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 8);
    // 0 means that the drum grid has no tool for the kind; CreateToolEvent relies on this as its
    // test.
    return kind == RYN_SEG_DRUM_BEAT ? 8322 : kind == RYN_SEG_DRUM_ROLL ? 8323 : 0;
}

std::unique_ptr<CKepEventKernel> CRynDrumGridModel::CreateToolEvent(uint32_t kind, int32_t row) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The row is checked here first, so that RowToPitch below does not raise its assertion.
    if (GetToolCursor(kind) == 0 || row < 0 || row >= kit_.GetCount())
        return nullptr;
    const CRynSegmentLayout* layout = GetLayout();
    const SegmentEditState* state = GetState();
    const int32_t resolution = layout->GetResolution();
    // The new event lasts one grid division, the resolution scaled by 1 / divisions.
    const int32_t duration = ScaleByFraction(MakeFraction(1, layout->GetDivisions()), resolution);
    return RynMakeToolEvent(kind, RowToPitch(row), duration, resolution,
                            state != nullptr && state->defaultPresent ? &state->defaultEvent : nullptr);
}
