#include "platform/ui/KepTextInputGuard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Types each character of the text as one key press, the way a keyboard layout delivers it.
void Type(QWidget& widget, const QString& text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&codePoint, 1));
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&codePoint, 1));
        QApplication::sendEvent(&widget, &release);
    }
}

void Paste(QWidget& widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&widget, &press);
}

// Song texts are Windows-1252: accented Latin letters, the euro sign and the typographic marks
// go in; Greek and CJK letters are refused as they are typed, not turned into "?" later.
TEST(TextInputGuard, TextBoxesTakeOnlyWhatTheProgramCanKeep)
{
    KepTextInputGuard guard(nullptr);
    QLineEdit line;
    QPlainTextEdit lines;
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        { "Café über Straße für 5 € — «ok»", "Café über Straße für 5 € — «ok»" },
        { "Ωμέγα", "" },
        { "a日本b?", "ab?" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        line.clear();
        lines.clear();
        Type(line, QString::fromUtf8(c.typed));
        Type(lines, QString::fromUtf8(c.typed));
        EXPECT_EQ(line.text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(lines.toPlainText(), QString::fromUtf8(c.kept));
    }

    // A pasted text keeps what the program can hold; a plain paste is the box's own.
    QApplication::clipboard()->setText(QString::fromUtf8("Été Ωμέγα 日本 5 €"));
    line.clear();
    line.setMaxLength(8);
    Paste(line);
    EXPECT_EQ(line.text(), QString::fromUtf8("Été   5 "));
    line.setMaxLength(64);
    QApplication::clipboard()->setText(QString::fromUtf8("Déjà vu"));
    line.clear();
    Paste(line);
    EXPECT_EQ(line.text(), QString::fromUtf8("Déjà vu"));

    // An input method's committed text loses the same letters.
    line.clear();
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("naïve 日本"));
    QApplication::sendEvent(&line, &composed);
    EXPECT_EQ(line.text(), QString::fromUtf8("naïve "));
}

// A file name is the file system's bytes: a file dialog takes any letter.
TEST(TextInputGuard, FileDialogsTakeAnyLetter)
{
    KepTextInputGuard guard(nullptr);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLineEdit* name = dialog.findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    name->clear();
    Type(*name, QString::fromUtf8("Ωμέγα 日本"));
    EXPECT_EQ(name->text(), QString::fromUtf8("Ωμέγα 日本"));
    EXPECT_FALSE(KepTextInputGuard::Guards(name));
    EXPECT_TRUE(KepTextInputGuard::Guards(&dialog) == false);
}

} // namespace
