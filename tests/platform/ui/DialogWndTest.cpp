#include "platform/ui/KepDialogWnd.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <vector>

namespace {

const std::string kDialogForms = std::string(KES_TEST_DATA) + "/ui/forms";

// Runs check once the modal dialog that DoModal is about to open is up.
void WhenDialogModal(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check] { check(QApplication::activeModalWidget()); });
}

class TestDlg : public KepDialogWnd {
public:
    TestDlg() : KepDialogWnd(9001) {}
    std::vector<std::pair<int, uint16_t>> commands;
    int inits = 0;
    std::string okText;

protected:
    bool OnInitDialog() override {
        ++inits;
        SetDlgItemText(1001, "Caf\xE9");
        CheckDlgButton(1002, true);
        return true;
    }
    void OnOK() override {
        okText = GetDlgItemText(1001);
        KepDialogWnd::OnOK();
    }
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override {
        commands.emplace_back(id, code);
        return KepDialogWnd::OnCommand(id, code, lParam);
    }
};

class DialogWnd : public ::testing::Test {
protected:
    void SetUp() override { KepForms::SetFolders({kDialogForms}); }
};

TEST_F(DialogWnd, FormIsLoadedByIdWithItsControlsFoundById) {
    EXPECT_TRUE(KepForms::Exists(9001));
    EXPECT_FALSE(KepForms::Exists(9999));
    EXPECT_EQ(KepForms::Title(9001), "Test Dialog");
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.windowTitle(), "Test Dialog");
    EXPECT_NE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1001)), nullptr);
    EXPECT_EQ(dlg.GetDlgItemText(1001), "Caf\xE9");  // Windows-1252 in and out
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(1001))->text(), QString::fromUtf8("Caf\xC3\xA9"));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(1002));
    EXPECT_EQ(dlg.GetDlgItem(4711), nullptr);
}

TEST_F(DialogWnd, ControlsNotifyTheDialogWithTheirIdAndCode) {
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    dlg.commands.clear();
    QTest::mouseClick(dlg.GetDlgItem(1003), Qt::LeftButton);
    QTest::mouseClick(dlg.GetDlgItem(1002), Qt::LeftButton, {}, QPoint(6, 10));
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(1004));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClicks(dlg.GetDlgItem(1001), "x");
    const std::vector<std::pair<int, uint16_t>> expected{
        {1003, BN_CLICKED}, {1002, BN_CLICKED}, {1004, CBN_SELCHANGE}, {1001, EN_CHANGE}};
    EXPECT_EQ(dlg.commands, expected);
    EXPECT_FALSE(dlg.IsDlgButtonChecked(1002));
}

TEST_F(DialogWnd, OkAndCancelPaths) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        int result;
        const char* okText;
    };
    const std::vector<Case> cases{
        {"OK button", [](QWidget* w) { QTest::mouseClick(KepGetDlgItem(w, 1), Qt::LeftButton); }, IDOK, "Caf\xE9"},
        {"Enter presses the default button", [](QWidget* w) { QTest::keyClick(KepGetDlgItem(w, 1001), Qt::Key_Return); },
         IDOK, "Caf\xE9"},
        {"Cancel button", [](QWidget* w) { QTest::mouseClick(KepGetDlgItem(w, 2), Qt::LeftButton); }, IDCANCEL, ""},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL, ""},
        {"close box", [](QWidget* w) { w->close(); }, IDCANCEL, ""},
    };
    for (const Case& c : cases) {
        TestDlg dlg;
        WhenDialogModal(c.act);
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        EXPECT_EQ(dlg.okText, c.okText) << c.name;
        EXPECT_EQ(dlg.commands.back().first, c.result) << c.name;
    }
}

// A dialog that finds, while it sets itself up, that it has nothing to do ends at once with its
// result and is never shown.
TEST_F(DialogWnd, EndedWhileSettingUpReturnsWithoutShowing) {
    class EndingDlg : public KepDialogWnd {
    public:
        EndingDlg() : KepDialogWnd(9001) {}

    protected:
        bool OnInitDialog() override {
            EndDialog(IDCANCEL);
            return true;
        }
    } dlg;
    bool shown = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard.start(2000);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dlg.isVisible());
}

// A dialog of the main window opened from a window that holds the whole program, such as the
// print preview, holds the program in its turn and takes the keys: Escape cancels it.
TEST_F(DialogWnd, ADialogOpenedOverAProgramModalWindowTakesItsKeys) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QDialog over(&owner);
    int result = 0;
    bool stayed = false;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, &over, [&] {
        KepDialogWnd dlg(9001, &owner);
        QTimer::singleShot(0, &dlg, [&] {
            modality = dlg.windowModality();
            QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
            stayed = dlg.isVisible();
            if (stayed)
                dlg.QDialog::reject();
        });
        result = dlg.DoModal();
        over.accept();
    });
    over.exec();
    // Modal only to its owner, which already waits, the window system leaves it without the keyboard.
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_FALSE(stayed);
    EXPECT_EQ(result, IDCANCEL);
}

// Tab and Shift+Tab into a group of option buttons land on the chosen one, so Space or an
// arrow starts from the choice the group shows, and from there Tab leaves the group.
TEST_F(DialogWnd, TabIntoOptionButtonsLandsOnTheChosenOne) {
    KepDialogWnd dlg(9002);
    ASSERT_TRUE(dlg.Create());
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // As a page opens: the focus passes the group's first button before the choice is made.
    dlg.GetDlgItem(1011)->setFocus();
    dlg.CheckDlgButton(1012, true);
    const auto focusId = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string(); };
    dlg.GetDlgItem(1001)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusId(), "1012") << "Tab from the edit";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusId(), "1") << "Tab out of the group";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(focusId(), "1012") << "Shift+Tab back into the group";
    EXPECT_TRUE(dlg.IsDlgButtonChecked(1012));
    // Arrows still move the choice within the group, and a click still chooses.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusId(), "1013");
    EXPECT_TRUE(dlg.IsDlgButtonChecked(1013));
    QTest::mouseClick(dlg.GetDlgItem(1011), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(1011));
    EXPECT_EQ(focusId(), "1011");
}

// A dialog laid out at fixed places keeps its form's size while it is shown: the window
// manager gets equal least and largest sizes, so it offers no sizing border or maximise. A
// sizable dialog lets the user size it, and a hidden one takes sizes from the program again.
TEST_F(DialogWnd, ShownAtItsFormsSizeUnlessSizable) {
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create());
    const QSize form = dlg.size();
    EXPECT_EQ(dlg.minimumSize(), form);
    EXPECT_EQ(dlg.maximumSize(), form);
    ASSERT_NE(dlg.windowHandle(), nullptr);
    EXPECT_EQ(dlg.windowHandle()->maximumSize(), form);

    dlg.SetSizable(true);
    EXPECT_EQ(dlg.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    dlg.resize(form + QSize(40, 30));
    EXPECT_EQ(dlg.size(), form + QSize(40, 30));

    dlg.SetSizable(false);
    EXPECT_EQ(dlg.minimumSize(), form + QSize(40, 30));
    EXPECT_EQ(dlg.maximumSize(), form + QSize(40, 30));

    dlg.hide();
    dlg.resize(form);
    EXPECT_EQ(dlg.size(), form);
    dlg.show();
    EXPECT_EQ(dlg.maximumSize(), form);
}

TEST_F(DialogWnd, MissingFormFailsToOpen) {
    KepDialogWnd dlg(9999);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create());
    EXPECT_FALSE(dlg.IsCreated());
}

}  // namespace
