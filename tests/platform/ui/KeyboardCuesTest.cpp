#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepKeyboardCues.h"
#include "platform/ui/KepPageWnd.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxMessageBox.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QShortcut>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace {

const std::string kForms = std::string(KES_TEST_DATA) + "/ui/forms";

// What the style needs to draw the focus rectangle of the control that has the focus.
bool ShowsFocusCue(const QWidget* window) {
    const QWidget* control = window->focusWidget();
    if (control == nullptr || !control->hasFocus())
        return false;
    QStyleOption option;
    option.initFrom(control);
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}

// Reads the cue once the modal window is up and active, then closes it with Escape.
void WhenModalUp(bool& cue) {
    QTimer::singleShot(0, [&cue] {
        QWidget* window = QApplication::activeModalWidget();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window))
            cue = ShowsFocusCue(window);
        QTest::keyClick(window->focusWidget() != nullptr ? window->focusWidget() : window, Qt::Key_Escape);
    });
}

class FormDlg : public KepDialogWnd {
public:
    FormDlg() : KepDialogWnd(9001) {}

protected:
    bool OnInitDialog() override {
        // As a Part gives it: the check box takes the focus when the dialog opens.
        GetDlgItem(1002)->setFocus();
        return false;
    }
};

struct Input {
    const char* name;
    std::function<void(QWidget&)> act;
    bool cue;
};

// The user's last input before the window opens: a plain key, a menu accelerator (which Qt
// takes as a shortcut, never as a key press), or a mouse click.
const Input kInputs[] = {
    {"key", [](QWidget& host) { QTest::keyClick(&host, Qt::Key_F5); }, true},
    {"accelerator", [](QWidget& host) { QTest::keyClick(&host, Qt::Key_U, Qt::ControlModifier); }, true},
    {"mouse", [](QWidget& host) { QTest::mouseClick(&host, Qt::LeftButton); }, false},
};

class KeyboardCues : public ::testing::Test {
protected:
    void SetUp() override {
        KepForms::SetFolders({kForms});
        KepKeyboardCues::Watch();
        host.resize(200, 100);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        host.setFocus();
    }
    QWidget host;
    QShortcut accelerator{QKeySequence(Qt::CTRL | Qt::Key_U), &host};
};

TEST_F(KeyboardCues, DialogShowsItsFirstFocusAtOnceWhenOpenedFromTheKeyboard) {
    for (const Input& input : kInputs) {
        input.act(host);
        EXPECT_EQ(KepKeyboardCues::LastInputWasKey(), input.cue) << input.name;
        FormDlg dialog;
        bool cue = !input.cue;
        WhenModalUp(cue);
        dialog.DoModal();
        EXPECT_EQ(cue, input.cue) << input.name;
    }
}

TEST_F(KeyboardCues, SheetAndMessageBoxFollowTheLastInputToo) {
    for (const Input& input : kInputs) {
        KepPageWnd page(9101);
        KepSheetWnd sheet("Options");
        sheet.AddPage(&page);
        input.act(host);
        bool cue = !input.cue;
        WhenModalUp(cue);
        sheet.DoModal();
        EXPECT_EQ(cue, input.cue) << "sheet, " << input.name;

        input.act(host);
        cue = !input.cue;
        WhenModalUp(cue);
        VrxMessageBoxRequest request;
        request.text = "Question? Details.";
        request.style = MB_YESNO;
        VrxMessageBox(request);
        EXPECT_EQ(cue, input.cue) << "message box, " << input.name;
    }
}

}  // namespace
