#pragma once
#include "platform/ui/KepMessageTarget.h"

#include <QDialog>
#include <QPointer>

#include <string>
#include <vector>

class KepPageWnd;
class QPushButton;
class QStackedWidget;
class QTabBar;

// A property sheet (tabs with OK, Cancel, Apply and Help) or, in wizard mode, a wizard
// (Back, Next or Finish, Cancel and Help), driving its pages through the page protocol of
// KepPageWnd. Pages are built when first shown; the sheet does not own them.
class KepSheetWnd : public QDialog, public KepMessageTarget {
public:
    explicit KepSheetWnd(const std::string& caption, QWidget* parent = nullptr);
    ~KepSheetWnd() override;

    void AddPage(KepPageWnd* page);
    // Takes the page at index out of the sheet (a wizard's optional page); the page stays
    // its owner's. The active page cannot be removed.
    bool RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    KepPageWnd* GetPage(int index) const;
    int GetPageIndex(const KepPageWnd* page) const;
    KepPageWnd* GetActivePage() const;
    int GetActiveIndex() const { return active_; }
    // Leaves the active page (unless it refuses) and shows the page at index.
    bool SetActivePage(int index);

    void SetWizardMode(bool wizard) { wizard_ = wizard; }
    bool IsWizardMode() const { return wizard_; }
    void SetWizardButtons(uint32_t flags);
    uint32_t GetWizardButtons() const { return wizardButtons_; }
    void ShowHelpButton(bool show);
    // The Cancel button becomes Close: what was applied cannot be taken back, and closing keeps it.
    void CancelToClose();
    void SetTitle(const std::string& caption);
    // The program's own resizing: a shown sheet is held at the new size.
    void ResizeSheet(const QSize& size);

    // Runs the sheet: IDOK or IDCANCEL, ID_WIZFINISH for a finished wizard, -1 when the
    // first page cannot be built.
    int DoModal();
    void EndDialog(int result);
    // The sheet's button with a standard id (IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP,
    // ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH); null for another id.
    QPushButton* GetButton(int id) const;
    // Acts as a click on that button would, when the button is enabled.
    bool PressButton(int id);
    // Applies every built page as Apply does; false when a page refused.
    bool Apply();

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void UpdateApply();
    void UpdateCaption(KepPageWnd* page);

protected:
    virtual bool OnInitDialog();
    virtual bool OnCommand(int id, uint16_t code, LPARAM lParam);
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);
    void reject() override;
    void showEvent(QShowEvent* event) override;
    // A button pressed with its Alt+letter takes the focus first, as a click on it does, so
    // that a box still being typed in is left, and takes its text, before the press acts.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Greys one of the sheet's buttons; when it had the focus, the focus goes to the default
    // button, which is the one Enter presses when the focused button goes grey, or, when the
    // default is grey too, to the sheet, where Enter does nothing.
    void DisableButton(QPushButton* button);

private:
    // Held at its size while shown; a page added then may widen it to the room it needs.
    void HoldSize();
    // Gives the focus to the shown, enabled default (other than leaving), else to the sheet.
    void FocusDefaultButton(const QPushButton* leaving);
    bool Build();
    void PlaceButtonsLast();
    void OnNext();
    void OnBack();
    void OnFinish();
    void OnOKButton();
    void OnCancelButton();
    int IndexOfForm(int formId) const;

    // Pages belong to whoever added them and may go before the sheet.
    std::vector<QPointer<KepPageWnd>> pages_;
    int active_ = -1;
    bool wizard_ = false;
    bool built_ = false;
    uint32_t wizardButtons_ = 0;
    int result_ = 0;
    // Set by CancelToClose: the sheet closes as Cancel does, even should Cancel be greyed later.
    bool closeOnly_ = false;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::vector<QPushButton*> buttons_;
};
