/*
 * Collects the passes of a recording session and merges them into a new segment on request. Each
 * capture owns its track and carries a stored flag, which StoreAll sets and ClearUnstored goes by.
 * BuildSegment leaves the captures and the given cell as they are, so it can be called repeatedly
 * while recording goes on.
 */
#include "music/recording/model/RynRecordTake.h"

#include "music/events/RynRhythmSegment.h"
#include "music/events/RynSegment.h"
#include "music/song/RynSegmentFactory.h"
#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2246;
}  // namespace

// Defined here because the header merely declares the track class, and destroying the owned tracks
// needs its full type.
CRynRecordTake::CRynRecordTake() = default;
CRynRecordTake::~CRynRecordTake() = default;

void CRynRecordTake::AddCapture(std::unique_ptr<CRynMusicTrack> capture)
{
    CVrxTraceScope trace(kFileId, 1);
    // Refusing null here lets the other methods use each track without a test.
    if (capture == nullptr || capture->IsEmpty())
        return;
    captures_.push_back({std::move(capture), false});
}

void CRynRecordTake::ClearUnstored()
{
    CVrxTraceScope trace(kFileId, 2);
    // Destroys the dropped tracks and closes the gaps, so references and indexes used with
    // GetCapture do not hold across this call.
    std::erase_if(captures_, [](const Capture& c) { return !c.stored; });
}

void CRynRecordTake::StoreAll()
{
    CVrxTraceScope trace(kFileId, 3);
    for (Capture& c : captures_)
        c.stored = true;
}

bool CRynRecordTake::HasUnstored() const
{
    CVrxTraceScope trace(kFileId, 4);
    return std::any_of(captures_.begin(), captures_.end(), [](const Capture& c) { return !c.stored; });
}

bool CRynRecordTake::HasStored() const
{
    CVrxTraceScope trace(kFileId, 5);
    return std::any_of(captures_.begin(), captures_.end(), [](const Capture& c) { return c.stored; });
}

std::unique_ptr<CRynSegment> CRynRecordTake::BuildSegment(const CRynSegment& cell, bool keepPrevious,
                                                          const CKepEventKernel* partSetting, bool joinTones,
                                                          const RynTakeMarks* marks) const
{
    CVrxTraceScope trace(kFileId, 6);
    std::unique_ptr<CRynSegment> result = RynCreateSegment(cell.GetKind());
    if (result == nullptr)
        return nullptr;
    result->SetLength(cell.GetLength(), cell.GetResolution());
    result->SetFillMode(cell.GetFillMode());
    if (keepPrevious) {
        result->Copy(cell, false);
        // Marked before any capture is inserted, so the flag reaches the previous events alone.
        if (marks != nullptr && marks->previous != 0)
            result->SetFlagsAll(marks->previous, true);
    }
    for (const Capture& capture : captures_) {
        std::unique_ptr<CRynSegment> pass = RynCreateSegment(cell.GetKind());
        pass->SetLength(cell.GetLength(), cell.GetResolution());
        pass->FromRecording(*capture.track, partSetting);
        // Joining works within one pass, before it is merged, so hits of different passes are not
        // joined with each other. For kinds other than rhythm the cast gives null and joinTones
        // has no effect.
        if (joinTones)
            if (auto* rhythm = dynamic_cast<CRynRhythmSegment*>(pass.get()))
                rhythm->MergeHits();
        const uint16_t mark = marks == nullptr ? 0 : capture.stored ? marks->stored : marks->unstored;
        for (int i = 0; i < pass->GetCount(); ++i) {
            // Flags go on at the position Insert answers, as the event may land anywhere among the
            // earlier ones; a negative answer is skipped.
            const int at = result->Insert(pass->GetTime(i), pass->GetEvent(i), false);
            if (mark != 0 && at >= 0)
                result->SetFlagsAt(at, mark, true);
        }
    }
    return result;
}
