#pragma once
#include "platform/ui/KepSheetWnd.h"

#include <QFont>

class CKepPropertyPage;

inline constexpr uint32_t PSM_SETWIZBUTTONS = WM_USER + 112;

// The base of every property sheet and wizard: the interface font on its pages, the
// Apply switch, applying all pages at once, padded tab captions, wizard buttons set per
// page, a sheet opened from another sheet placed just below and right of it, narrowing
// to a page width and context help by the active page's topic.
class CKepPropertySheet : public KepSheetWnd {
public:
    CKepPropertySheet(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
    // The caption from the string table.
    CKepPropertySheet(uint32_t captionId, QWidget* parent, int firstPage = 0);

    bool HasApply() const { return hasApply_; }
    void SetHasApply(bool on) { hasApply_ = on; }
    void EnableOK(bool enable);
    bool IsWizard() const { return IsWizardMode(); }
    void ApplyAllPages(bool callOK);
    void PadPageTitles(size_t minimum);
    // Narrows (or widens) the sheet so that the page area is width dialog units of the
    // page's font wide, and centres it.
    void FitWidth(int width);

    // Posts the wizard buttons for the page's place: Next first, Back and Next between,
    // Back and Finish last.
    virtual void SetWizardButtonsFor(CKepPropertyPage* page);
    virtual void OnPageActivated(CKepPropertyPage* page);
    virtual void OnPageDeactivated(CKepPropertyPage* page);

    int DoModal();

protected:
    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;
    // Shows the active page's help topic; false when it has none.
    virtual bool OnCommandHelp();

private:
    QFont font_;
    bool hasApply_ = true;
    int firstPage_ = 0;
    // Narrowed before it was shown: centred again at the size it is shown at.
    bool centreWhenShown_ = false;

    void CentreOnOwner();
};
