#pragma once
#include "framework/frame/KepDialogBar.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepFrame;
class CKepDropValueCtrl;
class CKepPositionCtrl;

// The playback and navigation bar over the grid: each button sends its command to the main
// window, and shows the state the current zone gives that command; the location display
// shows the play position, or the cursor's while idle. Picking a style in its list tells the
// parent view (kStyleChosen), whose zone opens Change Style with that name.
class CRynTransportBar : public CKepDialogBar {
public:
    // Notification code to the parent: the user picked a style (GetPickedStyle).
    static constexpr uint16_t kStyleChosen = 0x588;
    static constexpr int kStyleListId = 11617;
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
    // The text of the style list's current item; empty for "(none)".
    std::string GetStyleText() const;
    // The style the last pick chose. The list itself goes back to the song's style at the next
    // update, which may come before the parent reads the notification.
    const std::string& GetPickedStyle() const { return pickedStyle_; }
    CKepDropValueCtrl* GetStyleList() const { return styles_; }
    bool CancelDropDown() { return CloseDropLists(); }
    bool CloseDropLists() override;

    KepSize CalcFixedLayout(bool stretch, bool horizontal) const override;
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    void GetSeparatorPositions(std::vector<int>& positions) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateStyleList(CKepFrame& frame);

    CKepDropValueCtrl* styles_ = nullptr;
    std::vector<CKepButton*> buttons_;
    CKepPositionCtrl* display_ = nullptr;
    std::string location_;
    // The stamp of the style names last loaded into the list; 0 before the first.
    int32_t styleStamp_ = 0;
    // The style the list showed for the current zone, before the user opened it.
    std::string shownStyle_;
    std::string pickedStyle_;
};
