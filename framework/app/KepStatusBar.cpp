#include "framework/app/KepStatusBar.h"

#include <QLabel>

CKepStatusBar::CKepStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    SetPaneCount(1);
}

void CKepStatusBar::SetPaneCount(int count)
{
    count = std::max(count, 1);
    while (GetPaneCount() > count) {
        QLabel* label = panes_.back();
        removeWidget(label);
        delete label;
        panes_.pop_back();
        values_.pop_back();
    }
    while (GetPaneCount() < count) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        const bool first = panes_.empty();
        if (first)
            addWidget(label, 1);
        else
            addPermanentWidget(label);
        panes_.push_back(label);
        values_.push_back(0);
    }
}

void CKepStatusBar::SetPaneText(int pane, const std::string& text, uint32_t value)
{
    if (pane < 0 || pane >= GetPaneCount())
        return;
    panes_[static_cast<size_t>(pane)]->setText(QString::fromStdString(text));
    values_[static_cast<size_t>(pane)] = value;
}

std::string CKepStatusBar::GetPaneText(int pane) const
{
    if (pane < 0 || pane >= GetPaneCount())
        return {};
    return panes_[static_cast<size_t>(pane)]->text().toStdString();
}

uint32_t CKepStatusBar::GetPaneValue(int pane) const
{
    if (pane < 0 || pane >= GetPaneCount())
        return 0;
    return values_[static_cast<size_t>(pane)];
}

void CKepStatusBar::BeginProgress(const std::string& label, int)
{
    // Nested sequences (a save inside a close) keep the outermost label.
    if (progressDepth_++ > 0)
        return;
    savedText_ = GetPaneText(0);
    SetPaneText(0, label + "...");
    repaint();
}

void CKepStatusBar::EndProgress()
{
    if (progressDepth_ == 0 || --progressDepth_ > 0)
        return;
    SetPaneText(0, savedText_);
}
