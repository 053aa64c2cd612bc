#pragma once
#include <QStatusBar>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;

// The main window's status bar: a row of text panes, the first one stretching. Pane 0
// shows the prompt of the menu item under the mouse and, while the document loads or
// saves, a progress text.
class CKepStatusBar : public QStatusBar {
public:
    explicit CKepStatusBar(QWidget* parent = nullptr);

    int GetPaneCount() const { return static_cast<int>(panes_.size()); }
    void SetPaneCount(int count);
    void SetPaneText(int pane, const std::string& text, uint32_t value = 0);
    std::string GetPaneText(int pane) const;
    uint32_t GetPaneValue(int pane) const;

    void BeginProgress(const std::string& label, int steps);
    void EndProgress();
    bool InProgress() const { return progressDepth_ > 0; }

private:
    std::vector<QLabel*> panes_;
    std::vector<uint32_t> values_;
    std::string savedText_;
    int progressDepth_ = 0;
};
