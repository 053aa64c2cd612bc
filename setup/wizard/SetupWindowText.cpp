/*
 * Reads and writes the text of a control by trying one Qt class after another, converting between
 * Qt's strings and Windows-1252. Both functions test the same classes in the same order, so a text
 * that was read goes back to the same property; keep the two chains in step. A widget of none of
 * these classes uses its window title.
 */
#include "setup/wizard/SetupWindowText.h"

#include "platform/core/Cp1252.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

std::string SetupGetWindowText(const QWidget* window)
{
    // A null window matches no branch and gives an empty text.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(window))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(window))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(window))
        text = group->title();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(window))
        text = edit->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(window))
        text = plain->toPlainText();
    else if (window != nullptr)
        text = window->windowTitle();
    return Utf8ToCp1252(text.toStdString());
}

void SetupSetWindowText(QWidget* window, const std::string& text)
{
    const QString utf = QString::fromStdString(Cp1252ToUtf8(text));
    // A null window is left alone, since qobject_cast of null gives null.
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(utf);
    else if (auto* button = qobject_cast<QAbstractButton*>(window))
        button->setText(utf);
    else if (auto* group = qobject_cast<QGroupBox*>(window))
        group->setTitle(utf);
    else if (auto* edit = qobject_cast<QLineEdit*>(window))
        edit->setText(utf);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(window))
        plain->setPlainText(utf);
    else if (window != nullptr)
        window->setWindowTitle(utf);
}
