#pragma once
#include "framework/frame/KepDialogBar.h"

#include <string>
#include <vector>

class CKepButton;
class CKepPositionCtrl;

// The playback and navigation bar over the grid: each button sends its command to the main
// window, and shows the state the current zone gives that command; the location display
// shows the play position, or the cursor's while idle.
class CRynTransportBar : public CKepDialogBar {
public:
    // Button ids, as the bar's form numbers them.
    static constexpr int kGoToStartId = 11328;
    static constexpr int kPlayId = 11326;
    static constexpr int kPlaySpecialId = 11330;
    static constexpr int kPlaySoloId = 11485;
    static constexpr int kPauseId = 11327;
    static constexpr int kStopId = 11312;
    static constexpr int kRecordId = 11314;
    static constexpr int kPriorCellId = 11316;
    static constexpr int kNextCellId = 11318;
    static constexpr int kLocationId = 11416;
    static constexpr int kTimeLocationId = 11320;
    static constexpr int kMetronomeId = 11434;

    explicit CRynTransportBar(QWidget* parent = nullptr);

    bool Create(QWidget* parent, int id);
    void SetLocationText(const std::string& text);
    const std::string& GetLocationText() const { return location_; }
    // The command a button sends, 0 for another id.
    static int CommandOf(int buttonId);
    CKepButton* GetButton(int buttonId) const;
    // Asks the main window for the state of every button's command and of the location.
    void OnUpdateControls();
    // The bar has no list of its own to close yet.
    bool CancelDropDown() { return CloseDropLists(); }

    KepSize CalcFixedLayout(bool stretch, bool horizontal) const override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;

private:
    std::vector<CKepButton*> buttons_;
    CKepPositionCtrl* display_ = nullptr;
    std::string location_;
};
