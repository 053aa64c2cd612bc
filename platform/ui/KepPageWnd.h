#pragma once
#include "platform/ui/KepMessageTarget.h"

#include <QWidget>

#include <string>

class KepSheetWnd;

// One page of a property sheet or wizard, built from the form of its resource id when
// the sheet first shows it. The page protocol: OnSetActive and OnKillActive when it is
// shown and left (false keeps it), OnApply then OnOK when the sheet applies, OnCancel when
// it is cancelled; in a wizard OnWizardBack and OnWizardNext answer 0 to go one page,
// -1 to stay, or the form id of the page to go to, and OnWizardFinish false to stay.
class KepPageWnd : public QWidget, public KepMessageTarget {
public:
    explicit KepPageWnd(int formId);

    int GetDialogId() const { return formId_; }
    // Whether the page's controls exist (the sheet has shown it at least once).
    bool HasWindow() const { return created_; }
    KepSheetWnd* GetSheetWnd() const { return sheet_; }
    // The tab caption; the form's title until one is set.
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Enables the sheet's Apply button while any page is modified.
    void SetModifiedState(bool modified);
    bool IsModifiedState() const { return modified_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    QWidget* GetDlgItem(int id) const;

    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual bool OnApply();
    virtual void OnOK();
    virtual void OnCancel();
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual bool OnWizardFinish();

protected:
    virtual bool OnInitDialog();
    virtual bool OnCommand(int id, uint16_t code, LPARAM lParam);
    virtual LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

private:
    friend class KepSheetWnd;
    bool Build(KepSheetWnd* sheet);
    void Attach(KepSheetWnd* sheet);

    int formId_;
    bool created_ = false;
    bool modified_ = false;
    std::string caption_;
    KepSheetWnd* sheet_ = nullptr;
};
