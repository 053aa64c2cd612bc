#include "platform/ui/KepForms.h"
#include "platform/ui/KepPageWnd.h"
#include "platform/ui/KepSheetWnd.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTabBar>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kForms = std::string(KES_TEST_DATA) + "/ui/forms";
std::vector<std::string> g_log;

class LogPage : public KepPageWnd {
public:
    LogPage(int formId, std::string name) : KepPageWnd(formId), name_(std::move(name)) {}
    bool refuseLeave = false;
    LRESULT next = 0;

    bool OnSetActive() override { return Log("set"), true; }
    bool OnKillActive() override { return Log("kill"), !refuseLeave; }
    void OnOK() override { Log("ok"), KepPageWnd::OnOK(); }
    void OnCancel() override { Log("cancel"); }
    LRESULT OnWizardNext() override { return Log("next"), next; }
    LRESULT OnWizardBack() override { return Log("back"), 0; }
    bool OnWizardFinish() override { return Log("finish"), true; }

protected:
    bool OnInitDialog() override { return Log("init"), true; }

private:
    void Log(const char* what) { g_log.push_back(name_ + ":" + what); }
    std::string name_;
};

class SheetWnd : public ::testing::Test {
protected:
    void SetUp() override {
        KepForms::SetFolders({kForms});
        g_log.clear();
    }
    LogPage a{9101, "A"}, b{9102, "B"}, c{9103, "C"};
};

void WhenSheetModal(std::function<void()> act) { QTimer::singleShot(0, act); }

TEST_F(SheetWnd, PropertySheetAppliesBuiltPagesOnlyAndEndsWithOK) {
    KepSheetWnd sheet("Options");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    WhenSheetModal([&] {
        EXPECT_EQ(sheet.findChild<QTabBar*>()->tabText(1), "Second");
        EXPECT_FALSE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
        sheet.SetActivePage(1);
        b.SetModifiedState(true);
        EXPECT_TRUE(sheet.GetButton(ID_APPLY_NOW)->isEnabled());
        sheet.PressButton(IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    const std::vector<std::string> expected{"A:init", "A:set", "A:kill", "B:init", "B:set",
                                            "B:kill", "A:ok", "B:ok"};
    EXPECT_EQ(g_log, expected);
    EXPECT_FALSE(c.HasWindow());
    EXPECT_FALSE(b.IsModifiedState());
}

TEST_F(SheetWnd, APageThatRefusesToBeLeftKeepsTheSheetOpen) {
    KepSheetWnd sheet("Options");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    WhenSheetModal([&] {
        a.refuseLeave = true;
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        sheet.PressButton(IDOK);  // refused too
        EXPECT_TRUE(sheet.isVisible());
        a.refuseLeave = false;
        sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_log.back(), "A:cancel");
    EXPECT_FALSE(b.HasWindow());
}

// The arrow keys on the tab bar show the page of the tab they reach, as a click does; a page
// that refuses to be left keeps both the page and its tab.
TEST_F(SheetWnd, ArrowKeysOnTheTabsShowTheTabsPage) {
    KepSheetWnd sheet("Options");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    WhenSheetModal([&] {
        auto* tabs = sheet.findChild<QTabBar*>();
        auto* stack = sheet.findChild<QStackedWidget*>();
        QTest::keyClick(tabs, Qt::Key_Right);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(stack->currentWidget(), &b);
        QTest::keyClick(tabs, Qt::Key_Right);
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        EXPECT_EQ(stack->currentWidget(), &c);
        QTest::keyClick(tabs, Qt::Key_Left);
        EXPECT_EQ(stack->currentWidget(), &b);
        b.refuseLeave = true;
        QTest::keyClick(tabs, Qt::Key_Left);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_EQ(stack->currentWidget(), &b);
        b.refuseLeave = false;
        sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// A tab is as wide as its caption, as on a sheet of file-card tabs: a sheet of one page shows
// one narrow tab at the left, not a tab across the whole sheet.
TEST_F(SheetWnd, EachTabIsAsWideAsItsCaption) {
    KepSheetWnd sheet("Thru");
    sheet.AddPage(&a);
    WhenSheetModal([&] {
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        const QRect tab = tabs->tabRect(0);
        EXPECT_EQ(tab.left(), 0);
        EXPECT_LT(tab.width(), tabs->width() / 2);
        sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

// Ctrl+Tab and Ctrl+Page Down step to the next page from a control on the page, round from the
// last to the first; Ctrl+Shift+Tab and Ctrl+Page Up step back.
TEST_F(SheetWnd, CtrlTabAndCtrlPageKeysStepThroughThePages) {
    KepSheetWnd sheet("Options");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    std::vector<int> shown;
    WhenSheetModal([&] {
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QWidget* focus = sheet.GetButton(IDOK);
            focus->setFocus();
            QTest::keyClick(focus, key, modifiers);
            shown.push_back(sheet.GetActiveIndex());
        };
        press(Qt::Key_Tab, Qt::ControlModifier);
        press(Qt::Key_PageDown, Qt::ControlModifier);
        press(Qt::Key_Tab, Qt::ControlModifier);
        press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        press(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(sheet.findChild<QStackedWidget*>()->currentWidget(), &b);
        sheet.PressButton(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 2, 1}));
}

TEST_F(SheetWnd, WizardStepsThroughItsPages) {
    KepSheetWnd wizard("Import");
    wizard.SetWizardMode(true);
    wizard.AddPage(&a);
    wizard.AddPage(&b);
    wizard.AddPage(&c);
    WhenSheetModal([&] {
        EXPECT_FALSE(wizard.findChild<QTabBar*>()->isVisible());
        a.next = 9103;  // skip the second page
        wizard.PressButton(ID_WIZNEXT);
        EXPECT_EQ(wizard.GetActiveIndex(), 2);
        wizard.PressButton(ID_WIZBACK);
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        b.next = -1;
        wizard.PressButton(ID_WIZNEXT);
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
        EXPECT_FALSE(wizard.GetButton(ID_WIZNEXT)->isVisible());
        EXPECT_TRUE(wizard.GetButton(ID_WIZFINISH)->isVisible());
        wizard.PressButton(ID_WIZFINISH);
    });
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    const std::vector<std::string> expected{"A:init", "A:set",  "A:next", "A:kill", "C:init", "C:set",  "C:back",
                                            "C:kill", "B:init", "B:set",  "B:next", "B:finish"};
    EXPECT_EQ(g_log, expected);
}

// Tab goes from the tabs through the controls of the page shown, then to the buttons, on
// every page however late it was built, in a sheet and in a wizard alike; also when the page's
// last control takes no focus (the second page ends with a label).
TEST_F(SheetWnd, TabReachesThePagesControlsBeforeTheButtons) {
    for (const bool wizardMode : {false, true}) {
        SCOPED_TRACE(wizardMode ? "wizard" : "sheet");
        g_log.clear();
        LogPage first{9101, "A"}, second{9102, "B"};
        KepSheetWnd sheet("Options");
        sheet.SetWizardMode(wizardMode);
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        std::vector<std::vector<std::string>> orders;
        WhenSheetModal([&] {
            sheet.ShowHelpButton(true);
            sheet.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
            for (KepPageWnd* page : {static_cast<KepPageWnd*>(&first), static_cast<KepPageWnd*>(&second)}) {
                if (page == &second && wizardMode)
                    sheet.PressButton(ID_WIZNEXT);
                else if (page == &second)
                    sheet.SetActivePage(1);
                QWidget* start = page->GetDlgItem(1200);
                start->setFocus();
                std::vector<std::string> order;
                for (int i = 0; i < 3; ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                    QWidget* focus = QApplication::focusWidget();
                    if (auto* button = qobject_cast<QPushButton*>(focus))
                        order.push_back(button->text().toStdString());
                    else
                        order.push_back(focus == start ? "page" : focus->metaObject()->className());
                }
                orders.push_back(order);
            }
            sheet.PressButton(IDCANCEL);
        });
        sheet.DoModal();
        // Backwards from the page's only control: what comes before it, then the buttons from the end.
        const std::vector<std::string> before = wizardMode ? std::vector<std::string>{"Help", "Cancel", "&Next >"}
                                                           : std::vector<std::string>{"QTabBar", "Help", "Cancel"};
        EXPECT_EQ(orders, (std::vector<std::vector<std::string>>{before, before}));
    }
}

// Enter presses the sheet's button that has the focus: Cancel cancels and Apply applies and
// leaves the sheet open; from a page's control it is OK.
TEST_F(SheetWnd, EnterPressesTheFocusedButtonOfTheSheet) {
    struct Case {
        int focused;  // 0: the page's control
        int expected;
        std::vector<std::string> log;
    } cases[] = {
        {IDCANCEL, IDCANCEL, {"A:init", "A:set", "A:cancel"}},
        {ID_APPLY_NOW, IDCANCEL, {"A:init", "A:set", "A:kill", "A:ok", "A:cancel"}},
        {0, IDOK, {"A:init", "A:set", "A:kill", "A:ok"}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        KepSheetWnd sheet("Options");
        LogPage page{9101, "A"};
        sheet.AddPage(&page);
        WhenSheetModal([&] {
            sheet.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
            page.SetModifiedState(true);
            QWidget* target = c.focused != 0 ? sheet.GetButton(c.focused) : page.GetDlgItem(1200);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
            QApplication::processEvents();
            if (sheet.isVisible())
                sheet.PressButton(IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), c.expected) << c.focused;
        EXPECT_EQ(g_log, c.log) << c.focused;
    }
}

// Apply greys itself once it has applied: Enter then goes to the default button, OK, as from
// a dialog whose focused button went grey, not to whichever button the focus slipped to.
TEST_F(SheetWnd, EnterAfterAGreyedButtonPressesTheDefault) {
    g_log.clear();
    KepSheetWnd sheet("Options");
    LogPage page{9101, "A"};
    sheet.AddPage(&page);
    sheet.ShowHelpButton(true);
    bool helped = false;
    WhenSheetModal([&] {
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        page.SetModifiedState(true);
        QPushButton* apply = sheet.GetButton(ID_APPLY_NOW);
        apply->setFocus();
        QTest::keyClick(apply, Qt::Key_Return);
        EXPECT_FALSE(apply->isEnabled());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        helped = focus == sheet.GetButton(IDHELP);
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
        if (sheet.isVisible())
            sheet.PressButton(IDCANCEL), sheet.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_FALSE(helped);
}

// A wizard greys or hides Back, Next or Finish as its pages change while one of them has the
// focus: Enter then presses Next or Finish, whichever the wizard shows, or does nothing when
// that one is grey; it never cancels the wizard.
TEST_F(SheetWnd, EnterInAWizardAfterItsFocusedButtonWentGreyNeverCancels) {
    struct Case {
        uint32_t before;
        int focused;
        uint32_t after;
        int expected;  // what Enter does then: ID_WIZNEXT, ID_WIZFINISH, or 0 for nothing
    };
    const Case cases[] = {
        {PSWIZB_BACK | PSWIZB_NEXT, ID_WIZNEXT, PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH},
        {PSWIZB_BACK | PSWIZB_NEXT, ID_WIZBACK, PSWIZB_NEXT, ID_WIZNEXT},
        {PSWIZB_BACK | PSWIZB_FINISH, ID_WIZBACK, PSWIZB_NEXT, ID_WIZNEXT},
        {PSWIZB_BACK | PSWIZB_NEXT, ID_WIZNEXT, PSWIZB_BACK, 0},
        {PSWIZB_BACK | PSWIZB_FINISH, ID_WIZFINISH, PSWIZB_BACK | PSWIZB_DISABLEDFINISH, 0},
        {PSWIZB_NEXT, ID_WIZNEXT, 0, 0},
    };
    for (const Case& c : cases) {
        g_log.clear();
        KepSheetWnd wizard("Import");
        wizard.SetWizardMode(true);
        LogPage first{9101, "A"}, second{9102, "B"};
        wizard.AddPage(&first);
        wizard.AddPage(&second);
        int shownAfterEnter = -1;
        WhenSheetModal([&] {
            wizard.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&wizard));
            wizard.SetWizardButtons(c.before);
            wizard.GetButton(c.focused)->setFocus();
            wizard.SetWizardButtons(c.after);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : &wizard, Qt::Key_Return);
            QApplication::processEvents();
            shownAfterEnter = wizard.GetActiveIndex();
            if (wizard.isVisible())
                wizard.EndDialog(IDOK);
        });
        const int result = wizard.DoModal();
        EXPECT_NE(result, IDCANCEL) << c.focused << " " << c.after;
        EXPECT_EQ(result, c.expected == ID_WIZFINISH ? ID_WIZFINISH : IDOK) << c.focused << " " << c.after;
        EXPECT_EQ(shownAfterEnter, c.expected == ID_WIZNEXT ? 1 : 0) << c.focused << " " << c.after;
    }
}

TEST_F(SheetWnd, CancelToCloseAndCaptions) {
    KepSheetWnd sheet("Options");
    sheet.AddPage(&a);
    a.SetCaption("  Midi  ");
    sheet.CancelToClose();
    EXPECT_EQ(sheet.GetButton(IDCANCEL)->text(), "Close");
    EXPECT_TRUE(sheet.GetButton(IDCANCEL)->isEnabled());
    EXPECT_EQ(sheet.GetButton(IDOK)->text(), "OK");
    EXPECT_EQ(sheet.findChild<QTabBar*>()->tabText(0), "  Midi  ");
    EXPECT_EQ(b.GetCaption(), "");
    sheet.AddPage(&b);
    EXPECT_EQ(b.GetCaption(), "Second");
}

// After Apply has turned Cancel into Close, Escape and the window's close box still close the
// sheet as Cancel does (later changes dropped); with Cancel merely disabled, as during a
// wizard's step, they leave it open.
TEST_F(SheetWnd, EscapeAndTheCloseBoxCloseASheetWhoseCancelBecameClose) {
    struct Case {
        bool cancelToClose;
        bool byCloseBox;
        int expected;
    } cases[] = {{true, false, IDCANCEL}, {true, true, IDCANCEL}, {false, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        g_log.clear();
        KepSheetWnd sheet("Options");
        LogPage page{9101, "A"};
        sheet.AddPage(&page);
        WhenSheetModal([&] {
            if (c.cancelToClose)
                sheet.CancelToClose();
            else
                sheet.GetButton(IDCANCEL)->setEnabled(false);
            if (c.byCloseBox)
                sheet.close();
            else
                QTest::keyClick(&sheet, Qt::Key_Escape);
            QApplication::processEvents();
            const bool open = sheet.isVisible();
            if (open)
                sheet.PressButton(IDOK);
            EXPECT_EQ(open, c.expected == 0) << c.cancelToClose << c.byCloseBox;
        });
        const int result = sheet.DoModal();
        EXPECT_EQ(result, c.expected == 0 ? IDOK : c.expected) << c.cancelToClose << c.byCloseBox;
        if (c.expected == IDCANCEL) {
            EXPECT_EQ(g_log.back(), "A:cancel") << c.byCloseBox;
        }
    }
}

}  // namespace

TEST_F(SheetWnd, PagesGetAtLeastTheRoomTheirFormsWereDrawnIn) {
    KepSheetWnd wizard("Export");
    wizard.SetWizardMode(true);
    wizard.AddPage(&a);
    wizard.AddPage(&b);
    WhenSheetModal([&] {
        QApplication::processEvents();
        EXPECT_GE(a.width(), 240);
        EXPECT_GE(a.height(), 100);
        const QSize before = wizard.size();
        wizard.PressButton(ID_WIZNEXT);
        QApplication::processEvents();
        EXPECT_GE(b.width(), 240);
        EXPECT_GE(b.height(), 100);
        EXPECT_EQ(wizard.size(), before);
        wizard.PressButton(IDCANCEL);
    });
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

// A sheet is laid out for its pages: it offers no sizing border or maximise button that would
// only stretch an empty frame around them.
TEST_F(SheetWnd, ShownAtTheSizeItsPagesNeed) {
    for (const bool wizardMode : {false, true}) {
        KepSheetWnd sheet("Options");
        sheet.SetWizardMode(wizardMode);
        sheet.AddPage(&a);
        sheet.AddPage(&b);
        WhenSheetModal([&] {
            QApplication::processEvents();
            // Read from the limits rather than the size, which a window manager may still be
            // settling.
            const QSize held = sheet.maximumSize();
            EXPECT_LT(held.width(), QWIDGETSIZE_MAX) << wizardMode;
            EXPECT_EQ(sheet.minimumSize(), held) << wizardMode;
            sheet.resize(held + QSize(200, 150));
            EXPECT_EQ(sheet.size(), held) << wizardMode;
            sheet.PressButton(IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
}
