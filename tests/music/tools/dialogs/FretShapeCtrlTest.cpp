#include "music/tools/dialogs/RynFretShapeCtrl.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "tests/framework/controls/ControlTestSupport.h"

#include <QApplication>
#include <algorithm>
#include <QKeyEvent>
#include <gtest/gtest.h>

// Shift adds ten to a digit whatever sign the keyboard layout puts over that digit: the key's
// place in the digit row names it, and without a scan code the signs of the common layout do.
TEST(FretShapeCtrl, ShiftedDigitsAddTenOnAnyLayout)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        const char* text;
        uint8_t fret;
    };
    const Case cases[] = {
        {Qt::Key_7, Qt::NoModifier, 16, "7", 7},
        {Qt::Key_ParenLeft, Qt::ShiftModifier, 18, "(", 19},   // Shift+9, common layout
        {Qt::Key_ParenRight, Qt::ShiftModifier, 18, ")", 19},  // Shift+9 where ")" sits over the 9
        {Qt::Key_ParenLeft, Qt::ShiftModifier, 0, "(", 19},    // no scan code: the common layout's sign
        {Qt::Key_Equal, Qt::ShiftModifier, 19, "=", 10},       // Shift+0 where "=" sits over the 0
        {Qt::Key_Percent, Qt::ShiftModifier, 14, "%", 15},
        {Qt::Key_7, Qt::ControlModifier, 16, "7", CRynFretShapeCtrl::kMuted},  // Ctrl+digit is refused
        {Qt::Key_7, Qt::AltModifier, 16, "7", CRynFretShapeCtrl::kMuted},      // Alt+digit is the window's
    };
    for (const Case& c : cases) {
        NotifySink sink;
        auto* shape = new CRynFretShapeCtrl(&sink);
        shape->SetStrings(19, 0, 6);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString::fromLatin1(c.text));
        QApplication::sendEvent(shape, &press);
        EXPECT_EQ(shape->GetStringFret(0), c.fret) << c.text << " scan " << c.scanCode;
    }
}

// The chord finder fits the control by the height it gives, which is the font's cell height;
// six strings leave a margin of a cell and a half at each side, more strings one cell.
// The margin of six strings is rounded, not cut: a cell of 9 pixels leaves 14 at each side.
TEST(FretShapeCtrl, AGivenHeightIsTheCellHeightAndFewStringsHaveWiderMargins)
{
    CRynFretShapeCtrl shape;
    const QSize six = shape.MeasureFont(true, 20);
    EXPECT_NEAR(six.height(), 24, 1);
    bool oddCell = false;
    for (int height = 8; height <= 40; ++height) {
        shape.SetStrings(14, 0, 6);
        const QSize sixAt = shape.MeasureFont(true, height);
        shape.SetStrings(14, 0, 7);
        const QSize seven = shape.MeasureFont(true, height);
        const int cell = seven.width() / 9;
        EXPECT_EQ(seven.width(), 9 * cell) << height;
        EXPECT_EQ(sixAt.width(), 6 * cell + 2 * MulDiv(cell, 3, 2)) << height;
        oddCell = oddCell || cell % 2 != 0;
    }
    EXPECT_TRUE(oddCell) << "no height gave a cell whose half the margin must round";
}

// Leaving keys go to the parent as notifications, unless the control is in the mode where
// Tab, Enter and Escape belong to the dialog; Up and Down are the control's in both modes.
TEST(FretShapeCtrl, LeavingKeysNotifyTheParentOnlyWhereTheControlTakesThem)
{
    const int keys[] = {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Up, Qt::Key_Down};
    for (const bool arrowsAndChars : {false, true}) {
        NotifySink sink;
        auto* shape = new CRynFretShapeCtrl(&sink);
        KepSetControlId(shape, 11559);
        shape->SetModes(arrowsAndChars, false);
        for (const int key : keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(shape, &press);
        }
        KepDeliverPosted();
        const Commands expected = arrowsAndChars
            ? Commands{{11559, RYN_FSN_UP}, {11559, RYN_FSN_DOWN}}
            : Commands{{11559, RYN_FSN_TAB}, {11559, RYN_FSN_ENTER}, {11559, RYN_FSN_ESCAPE}, {11559, RYN_FSN_UP},
                       {11559, RYN_FSN_DOWN}};
        EXPECT_EQ(sink.commands, expected) << "arrows and characters " << arrowsAndChars;
    }
}

// The keypad types digits with Num Lock on (Shift+7 there arrives as Home and gives 17); with
// Num Lock off its keys navigate, Shift or not (Shift+7 then arrives as the digit 7). The
// keypad's divide key is not the "?" key.
TEST(FretShapeCtrl, KeypadTypesWithNumLockOnAndNavigatesWithItOff)
{
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<uint8_t> frets;  // strings 0..2
        int caret;
    };
    const auto pad = Qt::KeypadModifier;
    const auto shiftPad = Qt::KeypadModifier | Qt::ShiftModifier;
    const uint8_t q = CRynFretShapeCtrl::kUndecided;
    const Case cases[] = {
        {"pad 7", {{Qt::Key_7, pad}}, {7, q, q}, 1},
        {"Num Lock on, Shift+pad 7", {{Qt::Key_Home, shiftPad}}, {17, q, q}, 1},
        {"Num Lock off, pad 7", {{Qt::Key_3, Qt::NoModifier}, {Qt::Key_Home, pad}}, {3, q, q}, 0},
        {"Num Lock off, Shift+pad 7", {{Qt::Key_3, Qt::NoModifier}, {Qt::Key_7, shiftPad}}, {3, q, q}, 0},
        {"Num Lock off, Shift+pad 1", {{Qt::Key_1, shiftPad}}, {q, q, q}, 6},
        {"Num Lock off, Shift+pad Del", {{Qt::Key_4, Qt::NoModifier}, {Qt::Key_4, shiftPad}, {Qt::Key_Period, shiftPad}},
            {q, q, q}, 0},
        {"Num Lock on, Shift+pad .", {{Qt::Key_4, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Delete, shiftPad}},
            {4, q, q}, 0},
        {"keypad divide", {{Qt::Key_5, Qt::NoModifier}, {Qt::Key_Slash, pad}}, {5, q, q}, 1},
        {"the ? key", {{Qt::Key_5, Qt::NoModifier}, {Qt::Key_Left, Qt::NoModifier}, {Qt::Key_Slash, Qt::NoModifier}},
            {q, q, q}, 0},
    };
    for (const Case& c : cases) {
        NotifySink sink;
        auto* shape = new CRynFretShapeCtrl(&sink);
        shape->SetModes(false, true);
        shape->SetStrings(19, 0, 6);
        for (const Key& k : c.keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
            QApplication::sendEvent(shape, &press);
        }
        EXPECT_EQ(shape->GetCaret(), c.caret) << c.name;
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(shape->GetStringFret(s), c.frets[size_t(s)]) << c.name << " string " << s;
    }
}

// Only the left button places the caret; the colours start as the system's window colours.
TEST(FretShapeCtrl, OnlyTheLeftButtonPlacesTheCaretAndColoursStartAsTheSystems)
{
    NotifySink sink;
    sink.resize(300, 60);
    auto* shape = new CRynFretShapeCtrl(&sink);
    const QSize size = shape->MeasureFont(false, 0);
    shape->setGeometry(0, 0, size.width(), size.height());
    sink.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sink));
    EXPECT_EQ(shape->GetTextColor(), KepGetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(shape->GetBackgroundColor(), KepGetSysColor(COLOR_WINDOW));
    const int cell = (size.width() - 2 * MulDiv(size.width() / 9, 3, 2)) / 6;
    const QPoint third(size.width() / 2 + cell / 2, size.height() / 2);
    const int before = shape->GetCaret();
    QTest::mouseClick(shape, Qt::RightButton, Qt::NoModifier, third);
    EXPECT_EQ(shape->GetCaret(), before);
    QTest::mouseClick(shape, Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_GT(shape->GetCaret(), std::max(before, 0));
}
