#pragma once
#include <QStatusBar>

#include <cstdint>
#include <string>
#include <vector>

class KepDC;
class QLabel;
class QProgressBar;

// The main window's status bar: one to six panes that the current zone fills, the first
// stretching. A pane may carry a command: the cursor shows a link over it and a click runs
// the command when it is enabled. While a file loads, the first pane shows a label and a
// progress bar. Pane texts show "&" before a letter as an underline.
class CKepStatusBar : public QStatusBar {
public:
    static constexpr int kMaxPanes = 6;

    explicit CKepStatusBar(QWidget* parent = nullptr);
    ~CKepStatusBar() override;

    int GetPaneCount() const { return static_cast<int>(panes_.size()); }
    // Brought into 1..6; every pane loses its command.
    void SetPaneCount(int count);
    void SetPane(int index, uint32_t commandId, const std::string& text);
    void SetPaneText(int pane, const std::string& text, uint32_t value = 0) { SetPane(pane, value, text); }
    // The text as set, without the blank on each side the pane shows.
    std::string GetPaneText(int pane) const;
    // What the pane shows now, blanks included: a progress label while progress runs.
    std::string GetShownText(int pane) const;
    uint32_t GetPaneValue(int pane) const;
    // The pane under the point (bar coordinates), or the none value.
    int HitTestPane(const QPoint& point) const;
    int GetTextWidth(const std::string& text, bool withoutMnemonics) const;

    // The first pane shows the label and a bar for positions 0..range.
    void BeginProgress(const std::string& label, int range);
    void SetProgressPos(int position);
    void EndProgress();
    bool InProgress() const { return progress_ != nullptr; }
    int GetProgressDivisor() const { return divisor_; }
    // The bar's position and range as shown (after scaling); -1 without progress.
    int GetProgressValue() const;
    int GetProgressMaximum() const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Pane;
    std::vector<Pane*> panes_;
    std::vector<std::string> texts_;
    std::vector<uint32_t> commands_;
    QProgressBar* progress_ = nullptr;
    int divisor_ = 1;
    std::string savedText_;
};
