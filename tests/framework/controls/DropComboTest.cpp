#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/controls/KepDropCtrl.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "ControlTestSupport.h"
#include "GoldenImage.h"

namespace {

class DropCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink.resize(300, 300);
        ctrl = new CKepDropCtrl(false, false, true, &sink);
        KepSetControlId(ctrl, 7100);
        ctrl->setGeometry(10, 10, 120, 20);
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
        ctrl->setFocus();
        sink.commands.clear();
    }
    Commands Delivered() {
        KepDeliverPosted();
        Commands result = sink.commands;
        sink.commands.clear();
        return result;
    }
    NotifySink sink;
    CKepDropCtrl* ctrl = nullptr;
};

TEST_F(DropCtrlTest, KeysPostTheirCodes) {
    const std::pair<Qt::Key, Commands> cases[] = {
        {Qt::Key_Up, {{7100, KEP_DC_UP}}},           {Qt::Key_Down, {{7100, KEP_DC_DOWN}}},
        {Qt::Key_Left, {{7100, KEP_DC_LEFT}}},       {Qt::Key_Right, {{7100, KEP_DC_RIGHT}}},
        {Qt::Key_Delete, {{7100, KEP_DC_DELETE}}},   {Qt::Key_PageUp, {{7100, KEP_DC_PAGEUP}}},
        {Qt::Key_PageDown, {{7100, KEP_DC_PAGEDOWN}}}, {Qt::Key_Home, {{7100, KEP_DC_HOME}}},
        {Qt::Key_End, {{7100, KEP_DC_END}}},         {Qt::Key_Tab, {{7100, KEP_DC_TAB}}},
        {Qt::Key_Return, {{7100, KEP_DC_DROPDOWN}, {7100, KEP_DC_DROPRELEASE}}},
        {Qt::Key_Space, {{7100, KEP_DC_DROPDOWN}, {7100, KEP_DC_DROPRELEASE}}},
    };
    for (const auto& [key, expected] : cases) {
        QTest::keyClick(ctrl, key);
        EXPECT_TRUE(sink.commands.empty()) << key;  // posted, not sent
        EXPECT_EQ(Delivered(), expected) << key;
    }
}

TEST_F(DropCtrlTest, MousePressAndReleaseAreSentEvenWhenReleasedOutside) {
    QTest::mousePress(ctrl, Qt::LeftButton, {}, QPoint(110, 10));
    EXPECT_EQ(sink.commands, (Commands{{7100, KEP_DC_DROPDOWN}}));
    EXPECT_TRUE(ctrl->IsPressedInside());
    QMouseEvent move(QEvent::MouseMove, QPointF(500, 500), QPointF(500, 500), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(ctrl, &move);
    EXPECT_FALSE(ctrl->IsPressedInside());
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_EQ(sink.commands, (Commands{{7100, KEP_DC_DROPDOWN}, {7100, KEP_DC_DROPRELEASE}}));
    EXPECT_EQ(ctrl->GetButtonWidth(20), 17);
}

// An owner that opens its list in the window while the button is down, as the grids do: the
// list is a window of its own moved into the owner's window under the control.
class ListOpeningSink : public NotifySink {
public:
    QWidget list;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override {
        if (code == KEP_DC_DROPDOWN) {
            list.setParent(this);
            list.setGeometry(10, 30, 120, 100);
            list.show();
            list.raise();
        }
        return NotifySink::OnCommand(id, code, lParam);
    }
};

// The control holds the mouse from the press on: the release comes back to it and tells the
// owner to focus the list, also when the owner's list opened in the window during the press.
TEST(DropCtrlPress, TheReleaseAfterAListOpensStillReachesTheControl) {
    ListOpeningSink sink;
    sink.resize(300, 300);
    auto* ctrl = new CKepDropCtrl(false, false, true, &sink);
    KepSetControlId(ctrl, 7100);
    ctrl->setGeometry(10, 10, 120, 20);
    sink.show();
    sink.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    const QPoint button(125, 20);
    QTest::mousePress(sink.windowHandle(), Qt::LeftButton, {}, button);
    EXPECT_EQ(QWidget::mouseGrabber(), ctrl);
    QTest::mouseRelease(sink.windowHandle(), Qt::LeftButton, {}, button);
    EXPECT_EQ(sink.commands, (Commands{{7100, KEP_DC_DROPDOWN}, {7100, KEP_DC_DROPRELEASE}}));
    EXPECT_FALSE(ctrl->IsPressed());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(DropCtrlTest, DialogKeysLeaveTabToTheDialog) {
    auto* dialogKeys = new CKepDropCtrl(false, true, true, &sink);
    KepSetControlId(dialogKeys, 7101);
    auto* next = new QLineEdit(&sink);
    dialogKeys->show();
    next->show();
    QWidget::setTabOrder(dialogKeys, next);
    dialogKeys->setFocus();
    QTest::keyClick(dialogKeys, Qt::Key_Tab);
    Commands posted = Delivered();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), std::make_pair(7101, KEP_DC_TAB)), 0);
    EXPECT_EQ(posted.back(), std::make_pair(7101, KEP_DC_KILLFOCUS));  // the focus moved on
}

// A field that takes all keys keeps Escape from its dialog, so a user on such a field does not
// cancel the whole dialog; one that leaves the dialog its keys leaves it Escape too.
TEST(DropCtrlEscape, OnlyAFieldThatLeavesTheDialogItsKeysLetsEscapeCancel) {
    for (const bool dialogKeys : {false, true}) {
        QDialog dialog;
        auto* field = new CKepDropCtrl(false, dialogKeys, true, &dialog);
        field->setGeometry(10, 10, 120, 20);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        KepDeliverPosted();
        EXPECT_EQ(dialog.isVisible(), !dialogKeys) << dialogKeys;
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(DropCtrlTest, Pictures) {
    ctrl->SetText("Major 7th");
    ctrl->clearFocus();
    EXPECT_TRUE(MatchesGolden(ctrl->PaintedFace(), "drop_ctrl_normal", 24, 40));
    ctrl->setEnabled(false);
    EXPECT_TRUE(MatchesGolden(ctrl->PaintedFace(), "drop_ctrl_disabled", 24, 40));
}

// The arrow stays centred in the button while it is pressed; only the frame sinks.
TEST_F(DropCtrlTest, ArrowStaysCentredWhilePressed) {
    const KepColor ink = KepGetSysColor(COLOR_BTNTEXT);
    const QColor arrowColour(int(KepRed(ink)), int(KepGreen(ink)), int(KepBlue(ink)));
    const auto arrowBox = [&] {
        const QImage face = ctrl->PaintedFace();
        QRect box;
        // Inside the two-pixel frame of the 17-pixel button.
        for (int y = 2; y < 18; ++y)
            for (int x = 120 - 17 + 2; x < 118; ++x)
                if (face.pixelColor(x, y) == arrowColour)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect idle = arrowBox();
    ASSERT_FALSE(idle.isEmpty());
    // (17 - 7) / 2 and (20 - 7) / 2 into the button.
    EXPECT_EQ(idle.left(), 103 + 5);
    EXPECT_EQ(idle.top(), 6 + 2);  // the down arrow's picture begins on its third row
    QTest::mousePress(ctrl, Qt::LeftButton, {}, QPoint(110, 10));
    ASSERT_TRUE(ctrl->IsPressedInside());
    EXPECT_EQ(arrowBox(), idle);
    QTest::mouseRelease(ctrl, Qt::LeftButton, {}, QPoint(110, 10));
}

// Whether the text is cut is judged with the control's real font: narrow letters fit where as
// many wide ones do not.
TEST_F(DropCtrlTest, TextIsCutByTheWidthOfItsOwnLetters) {
    ctrl->SetText(std::string(16, 'i'));
    EXPECT_FALSE(ctrl->IsTextTruncated());
    ctrl->SetText(std::string(16, 'W'));
    EXPECT_TRUE(ctrl->IsTextTruncated());
}

// The font the control is given is the one it writes and measures its text in, as its owner
// gives it (the chord range page's sample box takes the page's font).
TEST_F(DropCtrlTest, WritesAndMeasuresItsTextInTheFontItIsGiven) {
    ctrl->SetText("Major 7th");
    ASSERT_FALSE(ctrl->IsTextTruncated());
    const QImage before = ctrl->PaintedFace().copy();
    QFont big = ctrl->font();
    big.setPixelSize(30);
    ctrl->setFont(big);
    EXPECT_EQ(ctrl->GetTextFont().height, -30);
    EXPECT_TRUE(ctrl->IsTextTruncated());
    EXPECT_NE(ctrl->PaintedFace(), before);
    // A font given in our own terms afterwards takes over again.
    KepLogFont small = ctrl->GetTextFont();
    small.height = -8;
    ctrl->SetTextFont(small);
    EXPECT_EQ(ctrl->GetTextFont().height, -8);
    EXPECT_FALSE(ctrl->IsTextTruncated());
}

// Without colours of its own the control takes the system's: the focused field is in the
// selection colours of the desktop.
TEST_F(DropCtrlTest, FocusedFieldIsInTheSystemsSelectionColours) {
    ASSERT_TRUE(ctrl->hasFocus());
    const QImage face = ctrl->PaintedFace();
    const QColor inside = face.pixelColor(6, 10);
    const KepColor highlight = KepGetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(inside, QColor(int(KepRed(highlight)), int(KepGreen(highlight)), int(KepBlue(highlight))));
    EXPECT_EQ(ctrl->GetTextColor(), KepGetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(ctrl->GetBackgroundColor(), KepGetSysColor(COLOR_WINDOW));
}

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink.resize(300, 400);
        combo = new CKepDropValueCtrl(&sink);
        KepSetControlId(combo, 7200);
        combo->setGeometry(10, 10, 120, 20);
        sink.show();
        sink.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
    }
    int SelChanges() {
        KepDeliverPosted();
        const auto n = std::count(sink.commands.begin(), sink.commands.end(), std::make_pair(7200, CBN_SELCHANGE));
        sink.commands.clear();
        return static_cast<int>(n);
    }
    QListWidget* List() { return qobject_cast<QListWidget*>(combo->Holder().GetList()); }
    NotifySink sink;
    CKepDropValueCtrl* combo = nullptr;
};

TEST_F(ComboTest, ValuesOutsideTheListGetOneExtraItemInOrder) {
    combo->FillValues({10, 20, 30}, "%d");
    struct Step {
        int32_t value;
        std::vector<std::string> items;
        int selected;
    };
    const Step steps[] = {
        {15, {"10", "15", "20", "30"}, 1},
        {20, {"10", "20", "30"}, 1},
        {40, {"10", "20", "30", "40"}, 3},
        {5, {"5", "10", "20", "30"}, 0},
    };
    for (const Step& s : steps) {
        combo->SetValue(s.value);
        std::vector<std::string> items;
        for (int i = 0; i < combo->GetCount(); ++i)
            items.push_back(combo->GetItemText(i));
        EXPECT_EQ(items, s.items) << s.value;
        EXPECT_EQ(combo->GetCurSel(), s.selected) << s.value;
        EXPECT_EQ(combo->GetValue(-1), s.value);
        EXPECT_EQ(combo->GetText(), std::to_string(s.value));
    }
    combo->FillRange(1, 4, "%d");
    EXPECT_EQ(combo->GetCount(), 4);
    EXPECT_EQ(combo->GetItemData(3), 4);
    EXPECT_EQ(combo->SelectItemData(99), -1);
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetText(), "");
}

TEST_F(ComboTest, TextsOutsideTheListAreInsertedAlphabetically) {
    combo->FillStrings({"Bass", "Drums", "Piano"}, nullptr, nullptr, nullptr);
    combo->SetText("drums");
    EXPECT_EQ(combo->GetCurSel(), 1);
    combo->SetText("Guitar");
    EXPECT_EQ(combo->GetItemText(2), "Guitar");
    EXPECT_EQ(combo->GetCurSel(), 2);
    combo->SetText("Violin");
    EXPECT_EQ(combo->GetCount(), 4);  // the Guitar item went
    EXPECT_EQ(combo->GetItemText(3), "Violin");

    combo->FillStrings({"Bass", "Drums"}, "(none)", "*", nullptr);
    EXPECT_EQ(combo->GetItemData(0), KEP_NONE);
    combo->SetCurSel(0);
    EXPECT_EQ(combo->GetText(), "");
    combo->SetCurSel(2);
    EXPECT_EQ(combo->GetText(), "Drums");
    EXPECT_EQ(combo->InsertString(9, "x"), -1);
    EXPECT_EQ(combo->DeleteString(-1), -1);
}

TEST_F(ComboTest, EscapeRestoresButStillReportsAChange) {
    combo->FillValues({10, 20, 30}, "%d");
    combo->SetValue(20);
    combo->ShowDropDown(true);
    ASSERT_TRUE(combo->IsDroppedDown());
    QTest::keyClick(List(), Qt::Key_Down);
    KepDeliverPosted();
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->CKepDropCtrl::GetText(), "30");  // the field follows every step
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_EQ(SelChanges(), 1);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_TRUE(combo->hasFocus());

    // Asked to show while open, the list closes with its opening value, as for a hide.
    combo->ShowDropDown(true);
    QTest::keyClick(List(), Qt::Key_Down);
    KepDeliverPosted();
    ASSERT_EQ(combo->GetCurSel(), 2);
    combo->ShowDropDown(true);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->CKepDropCtrl::GetText(), "20");
}

TEST_F(ComboTest, AClickOnAnEntryCommitsIt) {
    combo->FillValues({10, 20, 30}, "%d");
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(110, 10));
    ASSERT_TRUE(combo->IsDroppedDown());
    const QRect entry = List()->visualItemRect(List()->item(2));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(SelChanges(), 1);
    EXPECT_EQ(combo->GetValue(-1), 30);
    EXPECT_FALSE(combo->IsDroppedDown());
}

// The open list writes its entries in the font the field is given, not the widget's default.
TEST_F(ComboTest, TheListTakesTheFontTheFieldIsGiven) {
    combo->FillValues({10, 20, 30}, "%d");
    KepLogFont big = combo->GetTextFont();
    big.height = -30;
    combo->SetTextFont(big);
    combo->ShowDropDown(true);
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_EQ(List()->font().pixelSize(), 30);
}

// In a dialog the field leaves Enter to the dialog, whose default button answers it; Space
// still opens the list.
TEST(DropComboInDialogTest, EnterIsTheDialogsAndSpaceOpensTheList) {
    QDialog dialog;
    dialog.resize(300, 200);
    auto* combo = new CKepDropValueCtrl(&dialog);
    combo->setGeometry(10, 10, 120, 20);
    combo->FillValues({10, 20, 30}, "%d");
    combo->SetValue(20);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setGeometry(10, 100, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());

    QTest::keyClick(combo, Qt::Key_Space);
    KepDeliverPosted();
    EXPECT_TRUE(combo->IsDroppedDown());
    combo->ShowDropDown(false);
    KepDeliverPosted();
    ASSERT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    KepDeliverPosted();
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(combo->GetValue(-1), 20);
}

}  // namespace
