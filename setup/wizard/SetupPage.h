#pragma once
#include "platform/ui/VrxPropertyPage.h"

#include <cstdint>
#include <string>

class CSetupSheet;
class QWidget;

// A page of Setup's wizard: a cancel query, and a window that the sheet can mark as
// destroyed when it takes the page out of its list, so that the page initialises its
// controls again when it is next shown.
class CSetupPage : public CVrxPropertyPage {
public:
    explicit CSetupPage(int formId) : CVrxPropertyPage(formId) {}
    // True when the wizard may close.
    virtual bool OnQueryCancel();
    void MarkWindowDestroyed() { reinitialise_ = true; }
    bool OnSetActive() override;

protected:
    CSetupSheet* Sheet() const;
    // Replaces the placeholders of a control's text (ExpandSetupWindowText).
    void ExpandItem(int id) const;
    void SetItemFont(int id, bool large, bool bold) const;
    void SetItemText(int id, const std::string& text) const;
    std::string ItemText(int id) const;

private:
    bool reinitialise_ = false;
};
