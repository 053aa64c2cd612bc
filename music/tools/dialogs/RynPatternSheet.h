#pragma once
#include "framework/windows/KepPropertySheet.h"

#include <cstdint>
#include <memory>

class CRynInverter;
class CRynLinkContext;
class CRynPatrelPage;
class CRynPatternPage;
class CRynSegment;

// What the section zone hands the pattern sheet about the cell it edits.
struct RynPatternSheetArgs {
    bool scale = false;
    uint16_t chordTrackId = 0;
    uint16_t scaleTrackId = 0;
    const CRynSegment* cell = nullptr;
    const CRynSegment* previous = nullptr; // the harmony a repeating cell repeats, or none
    bool chordFirst = false; // the Relations page shows the chord on the left
    const CRynLinkContext* linked = nullptr; // the other kind's harmony over the cell, or none
    const CRynInverter* voicing = nullptr; // the chord part's voicing before the cell, or none
};

// Edits the one chord or scale of a chord-track or scale-track cell on a one-cell copy: the
// pattern page chooses the harmony, the Relations page shows how it meets the other kind's.
// On OK the caller takes the copy back into the cell.
class CRynPatternSheet : public CKepPropertySheet {
public:
    static constexpr WPARAM kPreviewRequest = 1000;

    explicit CRynPatternSheet(QWidget* parent = nullptr);
    ~CRynPatternSheet() override;

    void SetPattern(const RynPatternSheetArgs& args);
    // The edited copy, still the sheet's.
    const CRynSegment* GetSegment() const { return edited_.get(); }
    CRynPatternPage* GetPatternPage() const { return patternPage_.get(); }
    CRynPatrelPage* GetRelationsPage() const { return relationsPage_.get(); }
    // Fills the context with the edited harmony as the Relations page shows it.
    void FillPreview(CRynLinkContext& context) const;

protected:
    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    bool scale_ = false;
    uint16_t chordTrackId_ = 0;
    uint16_t scaleTrackId_ = 0;
    std::unique_ptr<CRynSegment> edited_;
    const CRynSegment* previous_ = nullptr;
    const CRynInverter* voicing_ = nullptr;
    std::unique_ptr<CRynPatternPage> patternPage_;
    std::unique_ptr<CRynPatrelPage> relationsPage_;
};
