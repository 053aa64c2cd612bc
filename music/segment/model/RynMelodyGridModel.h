#pragma once
#include "music/segment/model/RynEventGridModel.h"

// The piano roll's rows: the chromatic pitches of the part's note range, the lowest in row 0.
class CRynMelodyGridModel : public CRynEventGridModel {
public:
    CRynMelodyGridModel();
    ~CRynMelodyGridModel() override;

    // How the row labels name notes (general settings): the black keys' spelling (item 202)
    // and whether middle C is C4 rather than C5 (item 212), as everywhere else in the program.
    void SetNoteNaming(uint16_t preference, bool lowerOctaves)
    {
        preference_ = preference;
        lowerOctaves_ = lowerOctaves;
    }
    uint8_t GetLowest() const { return lowest_; }
    uint8_t GetHighest() const { return highest_; }

    int SetPartSetting(const CKepEventKernel* setting) override;
    void BuildRows(std::vector<std::string>& labels, std::vector<uint8_t>& values,
                   const RynPartRecord* part) const override;
    bool AcceptsEvent(const CKepEventKernel& event) const override;
    int32_t RowToPitch(int32_t row) const override;
    int32_t PitchToRow(int32_t pitch) const override;
    int32_t GetRowHeight(int32_t height, int32_t rows, int32_t zoom) const override;
    int32_t GetHeaderWidth(int32_t rowHeight, int32_t width, int32_t rows) const override;
    int32_t GetLeftMargin(int32_t halfQuarter) const override { return halfQuarter; }
    int GetToolCursor(uint32_t kind) const override;
    KepRect GetEventRect(const CKepEventKernel& event, int32_t tick, int32_t scrollX, int32_t scrollY) const override;
    std::unique_ptr<CKepEventKernel> CreateToolEvent(uint32_t kind, int32_t row) const override;

private:
    uint8_t lowest_ = 128;
    uint8_t highest_ = 128;
    uint16_t preference_ = 0;
    bool lowerOctaves_ = false;
};

// The new event of a creation tool at a pitch, its duration one grid step and its other
// values from the tool defaults; shared by the melody and drum grids.
std::unique_ptr<CKepEventKernel> RynMakeToolEvent(uint32_t kind, int32_t pitch, int32_t duration,
                                                  int32_t resolution, const CKepEventKernel* defaults);
