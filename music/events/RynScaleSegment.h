#pragma once
#include "music/events/RynSegment.h"

#include <string>

class CRynFormulaSettings;

// The cell of a scale track: at most one scale event at tick 0 holding the scale's
// pattern and its spelled root.
class CRynScaleSegment : public CRynSegment {
public:
    static constexpr uint32_t kScale = 0x33020001;

    CRynScaleSegment();
    ~CRynScaleSegment() override;

    // The creation function of the class; the caller owns the new segment.
    static CRynSegment* CreateObject();

    uint8_t GetKind() const override { return 3; }
    int GetEventKindCount() const override { return 1; }
    void GetEventKindAt(int index, uint32_t& kind, int& iconId) const override;
    bool Validate() const override;
    // The range is ignored; false for a repeat cell.
    bool Transpose(int32_t from, int32_t to, int32_t semitones) override;
    uint32_t GetPattern() const override;
    uint16_t GetRoot() const override;
    uint16_t GetPitchClasses() const override;
    void SetPattern(uint32_t pattern) override;
    void SetRoot(uint16_t noteCode) override;
    void DrawPreview(const RynCellRunContext& context) const override;
    int32_t MeasureLabel(const RynCellDrawRequest& request) const override;
    std::string GetLabel(const RynCellDrawRequest& request) const override;

    // The label that names the cell: root and scale type.
    std::string GetLabelName(const CRynFormulaSettings& formulas, uint16_t preference) const;
};
