/*
 * Sends key and mouse events to the edit control and checks the text it keeps and the
 * notifications it posts to its parent. The fixture puts a new control on a shown NotifySink for
 * each test; Type sends characters one by one, and Posted delivers the queued notifications and
 * hands over what the sink collected. Several tests run a table of cases on a single control, so a
 * case has to set again whatever state it depends on.
 */
#include "framework/controls/VrxEditCtrl.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>

#include "ControlTestSupport.h"

namespace {

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit = new CVrxEditCtrl(&sink);
        KepSetControlId(edit, 7160);
        sink.show();
        sink.activateWindow();
        // The window must be active before setFocus, because a widget in an inactive window does
        // not get the keyboard focus. A failure here ends SetUp, and the test body is then not
        // run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sink));
        edit->setFocus();
    }
    void Type(const char* text) {
        for (const char* p = text; *p != 0; ++p)
            QTest::keyClick(edit, *p);
    }
    // Notifications are queued, so they are delivered before the list is copied. Clearing the sink
    // afterwards makes the next call return just what arrived since this one.
    Commands Posted() {
        KepDeliverPosted();
        Commands result = sink.commands;
        sink.commands.clear();
        return result;
    }
    NotifySink sink;
    CVrxEditCtrl* edit = nullptr;
};

TEST_F(EditTest, FilterDecidesWhatIsInserted) {
    struct Case {
        bool all, digits;
        const char* allowed;
        const char* forbidden;
        CVrxEditCtrl::Case letterCase;
        const char* typed;
        const char* text;
    };
    // In the first row 'a' is refused while the digits and '.' pass, so "12a.5" leaves "12.5". In
    // the upper-case rows a letter is raised before it is compared: a typed 'x' meets the
    // forbidden 'X', and "axb" becomes "AB".
    const Case cases[] = {
        {false, true, "", "", CVrxEditCtrl::Case::Mixed, "12a.5", "12.5"},
        {true, false, "", "x", CVrxEditCtrl::Case::Mixed, "axbx", "ab"},
        {false, false, "ab", "b", CVrxEditCtrl::Case::Mixed, "abc", "a"},   // allowed and forbidden: refused
        {false, false, "ABC", "", CVrxEditCtrl::Case::Upper, "abcd", "ABC"},
        {true, false, "", "X", CVrxEditCtrl::Case::Upper, "axb", "AB"},
        {false, true, "", ".", CVrxEditCtrl::Case::Mixed, "1.5", "15"},      // '.' passes unless forbidden
    };
    for (const Case& c : cases) {
        // Text left from the previous case would otherwise join what is typed next.
        edit->clear();
        edit->SetCase(c.letterCase);
        edit->SetFilter(c.all, c.digits, c.allowed, c.forbidden);
        Type(c.typed);
        EXPECT_EQ(edit->GetTextCp(), c.text) << c.typed;
    }
    edit->SetFilter(false, true, "", "");
    EXPECT_FALSE(edit->Accepts('\x16'));  // Ctrl+V is dropped unless listed
    // Backspace passes a digits-only filter without being listed, so the user can still erase.
    EXPECT_TRUE(edit->Accepts('\b'));
}

TEST_F(EditTest, HotCharactersAreReportedEvenWhenRefused) {
    edit->SetFilter(false, true, "", "");
    edit->SetHotChars("/");
    Type("4/4");
    EXPECT_EQ(edit->GetTextCp(), "44");
    EXPECT_EQ(edit->GetLastHotChar(), '/');
    // Three keys give one notification: both 4s go in silently, while '/' is refused by the filter
    // and still reported.
    EXPECT_EQ(Posted(), (Commands{{7160, KEP_EN_HOTCHAR}}));
}

TEST_F(EditTest, NavigationKeysAreReportedWithTheCaretEdge) {
    edit->SetNavigationMode(true);
    edit->SetTextCp("abc");
    struct Case {
        Qt::Key key;
        int cursor;
        bool select;
        uint16_t code;
        bool atStart, atEnd;
    };
    // With "abc" in the box, caret 0 is the start edge and caret 3 the end edge. The third row has
    // a selection, and then neither edge is reported, so a caller does not leave the box while the
    // key still has a selection to act on.
    const Case cases[] = {
        {Qt::Key_Left, 0, false, KEP_EN_LEFT, true, false},
        {Qt::Key_Right, 3, false, KEP_EN_RIGHT, false, true},
        {Qt::Key_Left, 1, true, KEP_EN_LEFT, false, false},
        {Qt::Key_Return, 1, false, KEP_EN_ENTER, false, false},
        {Qt::Key_Escape, 1, false, KEP_EN_ESCAPE, false, false},
        {Qt::Key_Tab, 1, false, KEP_EN_TAB, false, false},
        {Qt::Key_Up, 1, false, KEP_EN_UP, false, false},
        {Qt::Key_Down, 1, false, KEP_EN_DOWN, false, false},
    };
    for (const Case& c : cases) {
        // The caret is set before the selection because setCursorPosition drops any selection.
        edit->setCursorPosition(c.cursor);
        if (c.select)
            edit->setSelection(0, 2);
        QTest::keyClick(edit, c.key);
        EXPECT_EQ(Posted(), (Commands{{7160, c.code}})) << c.key;
        EXPECT_EQ(edit->IsCaretAtEdge(true), c.atStart) << c.key;
        EXPECT_EQ(edit->IsCaretAtEdge(false), c.atEnd) << c.key;
        // Tab would normally move the focus on; in navigation mode the control keeps it and leaves
        // the move to whoever receives the notification.
        EXPECT_TRUE(edit->hasFocus()) << c.key;
    }
    EXPECT_EQ(edit->GetTextCp(), "abc");  // Enter, Escape, Tab and arrows up and down never reach the text
}

TEST_F(EditTest, ModifiedSinceFocusAndDeleteOnEmpty) {
    EXPECT_FALSE(edit->IsModified());
    // Delete changes nothing in an empty box, yet it counts as a modification.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_TRUE(edit->IsModified());
    // The focus has to leave first: setFocus on a widget that already has it brings no new focus
    // event to reset the flag.
    edit->clearFocus();
    edit->setFocus();
    EXPECT_FALSE(edit->IsModified());
    Type("7");
    EXPECT_TRUE(edit->IsModified());
}

// A number box holds what it shows until the user types over it: however it gets the focus,
// a click included, its text is selected so that a typed digit replaces it; a text box keeps
// the caret where the click puts it. Ctrl+A selects the whole text in both.
TEST_F(EditTest, ANumberBoxSelectsItsTextOnFocusAndCtrlASelectsAll) {
    auto* other = new QLineEdit(&sink);
    other->move(0, edit->height() + 10);
    other->show();
    const auto click = [this] {
        // The click lands near the right edge, beyond a short text, so it puts the caret after the
        // last character. That is why 8 typed into "15" gives "158" in the text box.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 3, edit->height() / 2));
    };
    struct Case {
        const char* name;
        bool filtered;
        std::function<void()> focus;
        const char* typed;
    };
    const Case cases[] = {
        {"a click into a number box", true, click, "8"},
        {"the dialog putting the focus on a number box", true, [this] { edit->setFocus(Qt::OtherFocusReason); }, "8"},
        {"a click into a text box", false, click, "158"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetFilter(!c.filtered, c.filtered, "", "");
        edit->SetTextCp("15");
        // Takes the focus away so that the next step really brings it back.
        other->setFocus();
        c.focus();
        ASSERT_TRUE(edit->hasFocus());
        Type("8");
        EXPECT_EQ(edit->GetTextCp(), c.typed);
        // A further click places the caret: only the click that brings the focus selects.
        click();
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit->GetTextCp(), c.typed) << "Ctrl+A types nothing";
        EXPECT_EQ(edit->selectedText().toStdString(), c.typed);
    }
}

TEST_F(EditTest, GetIntReadsOnlyNumbers) {
    struct Case {
        const char* text;
        bool read;
        int32_t value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so "  -17x" gives -17. Without a digit, as in "-", the call fails.
    const Case cases[] = {{"42", true, 42}, {"  -17x", true, -17}, {"", false, 99}, {"   ", false, 99},
                          {"abc", false, 99}, {"+8", true, 8}, {"-", false, 99}};
    for (const Case& c : cases) {
        edit->SetTextCp(c.text);
        // The 99 shows that a failed read leaves the caller's value untouched.
        int32_t value = 99;
        EXPECT_EQ(edit->GetInt(value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    edit->SetInt(-5);
    EXPECT_EQ(edit->GetTextCp(), "-5");
}

}  // namespace
