#pragma once
#include "framework/frame/KepDialogBar.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepDropComboCtrl;
class CKepDropValueCtrl;

// The staff bar of the Staff view: stave size, kerning or bars per line, resolution and the
// current track's clef as lists with their step buttons, wrapping, fixed bars, play bar and
// the current part's set-up and mute. Every control sends an application command; the staff
// zone carries it out, and the bar shows the commands' states in idle time.
class CRynStaffBar : public CKepDialogBar {
public:
    static constexpr int kStaveSizeId = 11771;
    static constexpr int kKerningId = 11772;
    static constexpr int kResolutionId = 11783;
    static constexpr int kClefId = 11764;

    explicit CRynStaffBar(QWidget* parent = nullptr);
    ~CRynStaffBar() override;

    bool Create(QWidget* parent, int id);
    void SetPart(uint16_t trackId, const std::string& name, uint32_t image, uint16_t colourElement);
    void RefreshToolTips();
    // The clef list takes the current part's colour again (after a change of the display colours).
    void RefreshColors();
    KepColor GetTrackColour() const;
    bool CancelDropDown() { return CloseDropLists(); }
    bool IsFixedBarsMode() const { return fixedBars_; }
    void OnUpdateControls();
    // The command a list or button sends now (0: none), for the bar's current values.
    int CommandFor(int controlId, bool forward = true) const;
    // The command whose state is the song's value for a list, and the value the list shows.
    int ListCommand(int listId) const;
    int32_t ListValue(int listId) const;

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
    void FillKerning(bool fixedBars);

    std::vector<QWidget*> order_;
    std::vector<CKepButton*> buttons_;
    CKepDropValueCtrl* staveSize_ = nullptr;
    CKepDropValueCtrl* kerning_ = nullptr;
    CKepDropComboCtrl* resolution_ = nullptr;
    CKepDropComboCtrl* clef_ = nullptr;
    uint16_t trackId_ = 0;
    uint16_t colourElement_ = 0;
    bool fixedBars_ = false;
    std::string partName_;
};
