#pragma once
#include "platform/ui/VrxPropertyPage.h"

#include <QPointer>

#include <initializer_list>
#include <string>
#include <vector>

class CKepPropertySheet;

// Private messages: a page asks its sheet (answered at once), a page moves its focus later.
inline constexpr uint32_t KEP_PAGE_ASK_SHEET = 0x1402;
inline constexpr uint32_t KEP_PAGE_FOCUS_LATER = 0x1403;

// The base of every property page: a help topic per page, tooltips, a modified state
// that drives the sheet's Apply button, deferred focus, wizard buttons set by the sheet,
// paddable tab captions and a private channel to the sheet.
class CKepPropertyPage : public CVrxPropertyPage {
public:
    CKepPropertyPage(int dialogId, uint16_t helpId);

    void SetHelp(int dialogId, uint16_t helpId);
    uint32_t GetHelpTopic() const;
    bool HasHelp() const { return hasHelp_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified);
    // The sheet; an internal fault when the page sits in another kind of sheet.
    CKepPropertySheet* GetSheet() const;
    LRESULT SendToSheet(WPARAM first, LPARAM second);
    void SetFocusLater(int controlId);
    void EnableSheetOK(bool enable);
    // Tips for the listed controls, each its own text in the page's font; they replace the
    // tips of an earlier call. An empty list changes nothing.
    void AddToolTips(const std::vector<int>& controlIds);

    std::string GetTitle() const;
    void SetTitle(const std::string& title);
    void PadTitle(size_t minimum);

    bool OnSetActive() override;
    bool OnApply() override;

protected:
    // A button's enabling, and the button its focus goes to when it greys while focused.
    struct ButtonState {
        int id;
        bool on;
        int partner;
    };
    // The buttons switched on first (a disabled button cannot take the focus), then the others
    // greyed: one that had the focus hands it to its partner, when that one is enabled, so that
    // the next key acts there and not on whatever control the focus would fall to.
    void SetButtonStates(std::initializer_list<ButtonState> states);

    bool OnInitDialog() override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    int dialogId_ = 0;
    uint16_t helpId_ = 0;
    bool modified_ = false;
    bool hasHelp_ = false;
    std::vector<QPointer<QWidget>> tipped_;  // the controls given a tip by AddToolTips
};

// Adds one blank at each end of the text until it is at least minimum characters long.
std::string KepPadText(const std::string& text, size_t minimum);
