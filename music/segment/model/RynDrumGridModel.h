#pragma once
#include "music/segment/model/RynEventGridModel.h"
#include "music/theory/RynDrumKitIndex.h"

#include <functional>

// The drum grid's rows: the drums of the part's kit in kit order, the first at the bottom.
class CRynDrumGridModel : public CRynEventGridModel {
public:
    // The name of a drum pitch of the part's kit in the output's instrument definition; empty
    // for none.
    using DrumNamer = std::function<std::string(int pitch, const RynPartRecord* part)>;

    CRynDrumGridModel();
    ~CRynDrumGridModel() override;

    void SetDrumNamer(DrumNamer namer) { namer_ = std::move(namer); }
    const CRynDrumKitIndex& GetKit() const { return kit_; }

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
    std::unique_ptr<CKepEventKernel> CreateToolEvent(uint32_t kind, int32_t row) const override;

private:
    CRynDrumKitIndex kit_;
    DrumNamer namer_;
};
