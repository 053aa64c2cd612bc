// The agreement box of Setup: a text to read, scroll and copy from, not to change.
#include "setup/wizard/VrxTextCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class ReadOnlyText : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window_);
        edit_ = new QPlainTextEdit(&window_);
        other_ = new QLineEdit(&window_);
        layout->addWidget(edit_);
        layout->addWidget(other_);
        new CVrxTextCtrl(edit_);
        edit_->setPlainText(QStringLiteral("First line of the terms\nSecond line"));
        window_.show();
        QApplication::setActiveWindow(&window_);
        // Keyboard focus arrives only in an active window, so the activation is awaited before
        // edit_ asks for focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        edit_->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }));
    }
    int Caret() const { return edit_->textCursor().position(); }
    // Focus moves to the other field and back because setFocus on a widget that already has it
    // sends no focus event. A failed ASSERT in here leaves only this helper; the calling test goes
    // on.
    void LeaveAndComeBack()
    {
        other_->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return other_->hasFocus(); }));
        edit_->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }));
    }

    QWidget window_;
    QPlainTextEdit* edit_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST_F(ReadOnlyText, KeysMoveAndCopyButNeverChangeTheText)
{
    const QString text = edit_->toPlainText();
    QTest::keyClick(edit_, Qt::Key_X);
    QTest::keyClick(edit_, Qt::Key_Delete);
    QTest::keyClick(edit_, Qt::Key_Return);
    QTest::keyClick(edit_, Qt::Key_Backspace);
    EXPECT_EQ(edit_->toPlainText(), text);

    // Home puts the caret at 0 and Right at 1. Two steps with Shift then select positions 1 to 3
    // of "First", which is "ir".
    QTest::keyClick(edit_, Qt::Key_Home);
    QTest::keyClick(edit_, Qt::Key_Right);
    EXPECT_EQ(Caret(), 1) << "the arrow keys move the caret";
    QTest::keyClick(edit_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ir"));
}

TEST_F(ReadOnlyText, FocusBringsBackTheCaretButNotOnePastTheText)
{
    // textCursor() returns a copy, so a new position counts only once setTextCursor hands it back.
    QTextCursor cursor = edit_->textCursor();
    cursor.setPosition(6);
    edit_->setTextCursor(cursor);
    LeaveAndComeBack();
    EXPECT_EQ(Caret(), 6);
    EXPECT_FALSE(edit_->textCursor().hasSelection()) << "focus does not select the whole text";

    // A caret left at the very end starts again at the top.
    cursor.movePosition(QTextCursor::End);
    // The text has 35 characters, the line break included, so the caret is at 35 here and is
    // expected at 0 after the return.
    edit_->setTextCursor(cursor);
    LeaveAndComeBack();
    EXPECT_EQ(Caret(), 0);

    // A shorter text put in while the caret was further on.
    cursor.setPosition(20);
    edit_->setTextCursor(cursor);
    // The steps of LeaveAndComeBack are written out because the text must be replaced between
    // losing and regaining focus. Position 20 was valid in the old text, but "Short" ends at 5.
    other_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return other_->hasFocus(); }));
    edit_->setPlainText(QStringLiteral("Short"));
    edit_->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return edit_->hasFocus(); }));
    EXPECT_EQ(Caret(), 0);
}

} // namespace
