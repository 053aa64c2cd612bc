#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/drawing/KepColors.h"

#include <vector>

class QMenu;
class QToolButton;

// The look of the program's bars, from the general settings: gradients (item 106), the
// flat border style (item 107) and the colour scheme (item 108).
struct KepBarLook {
    bool gradients = true;
    bool flat = true;
    uint16_t scheme = 1;
};

// The framework's control bar: its children get the small interface font and tooltips, it
// paints its background as a gradient across its thickness or in the scheme's face colour,
// draws separators in the flat look, and hands scheme, background and flat look to the
// framework buttons and tool boxes inside it.
class CKepDialogBar : public CKepCtrl {
public:
    explicit CKepDialogBar(QWidget* parent = nullptr);

    // The bars' look, set by the main frame from the settings; UpdateColors applies it.
    static void SetLook(const KepBarLook& look) { look_ = look; }
    static const KepBarLook& GetLook() { return look_; }

    // The bar's rectangle in dialog units (its template's).
    void SetTemplateSize(int width, int height) { templateRect_ = {0, 0, width, height}; }
    virtual KepRect GetDialogRect() const { return templateRect_; }
    // Closes a drop-down list of the bar's own; false when none was open.
    virtual bool CloseDropLists() { return false; }
    // Where separators go in the flat look, across the bar's length.
    virtual void GetSeparatorPositions(std::vector<int>& positions) const { positions.clear(); }
    // The bar's size in pixels; a stretched bar takes all the length it can get.
    virtual KepSize CalcFixedLayout(bool stretch, bool horizontal) const;

    // Dialog units to pixels as a dialog maps them: a quarter of the average character
    // width across, an eighth of the character height down.
    static KepSize MapDialogUnits(const KepSize& units);

    void UpdateColors();
    // Every child with one of the ids shows its window text as its tip.
    void AddToolTips(const std::vector<int>& ids);
    void SetAlwaysRaised(bool raised) { alwaysRaised_ = raised; }
    // The bar's template id and help variant: together they choose the help topic that F1
    // shows while the focus is in the bar.
    void SetHelp(uint32_t templateId, uint16_t helpContext)
    {
        templateId_ = templateId;
        helpContext_ = helpContext;
    }
    uint32_t GetTemplateId() const { return templateId_; }
    uint16_t GetHelpContext() const { return helpContext_; }
    // WM_COMMANDHELP shows the bar's topic and answers 1; 0 when the bar has none, so the
    // search for a topic goes on.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool IsHorizontal() const { return horizontal_; }
    const KepColorArray& GetGradient() const { return gradient_; }

    QSize sizeHint() const override;

    // The arrow that stands at the end of a bar too short for its controls; null or hidden
    // while they all fit.
    QToolButton* GetOverflowButton() const { return overflow_; }
    // The menu the arrow opens: the hidden buttons, and the choices of hidden lists.
    void BuildOverflowMenu(QMenu& menu) const;

protected:
    void BuildGradient();
    void CentreChildren();
    void ApplyColors();
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows the arrow over the bar's end when controls reach past it.
    void UpdateOverflow();
    // The shown controls that reach past the room, in order along the bar.
    std::vector<QWidget*> CutControls(int room) const;

    static KepBarLook look_;
    KepRect templateRect_{};
    uint32_t templateId_ = 0;
    uint16_t helpContext_ = 0;
    bool horizontal_ = true;
    bool alwaysRaised_ = false;
    KepColorArray gradient_;
    QToolButton* overflow_ = nullptr;
    int overflowRoom_ = 0;
};
