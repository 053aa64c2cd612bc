#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class CKepEventKernel;

// The event flags a shown take marks its sources with (0 leaves an event unmarked).
struct RynTakeMarks {
    uint16_t previous = 0;
    uint16_t stored = 0;
    uint16_t unstored = 0;
};
class CRynMusicTrack;
class CRynSegment;

// The captures of one recording session in a cell: every pass of a loop recording adds its
// own capture (overdub), none replaces another. Captures stay unstored until the user stores
// them; Clear drops only the unstored ones. The result is the cell's previous events (when
// kept) with every capture, built once so that the caller records it as one edit.
class CRynRecordTake {
public:
    CRynRecordTake();
    ~CRynRecordTake();
    CRynRecordTake(const CRynRecordTake&) = delete;
    CRynRecordTake& operator=(const CRynRecordTake&) = delete;

    // Takes a pass's row notes; an empty capture adds nothing.
    void AddCapture(std::unique_ptr<CRynMusicTrack> capture);
    void ClearUnstored();
    void StoreAll();
    bool HasUnstored() const;
    bool HasStored() const;
    int GetCaptureCount() const { return int(captures_.size()); }
    const CRynMusicTrack& GetCapture(int index) const { return *captures_[size_t(index)].track; }

    // A new segment of the cell's class and length: the previous events when kept, then the
    // events every capture becomes through the kind's own recording rule. With joinTones a
    // rhythm capture's hits struck together on neighbouring tones become chord hits.
    std::unique_ptr<CRynSegment> BuildSegment(const CRynSegment& cell, bool keepPrevious,
                                              const CKepEventKernel* partSetting, bool joinTones = false,
                                              const RynTakeMarks* marks = nullptr) const;

private:
    struct Capture {
        std::unique_ptr<CRynMusicTrack> track;
        bool stored = false;
    };
    std::vector<Capture> captures_;
};
