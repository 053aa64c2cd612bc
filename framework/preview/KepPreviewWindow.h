#pragma once
#include "framework/preview/KepPreviewView.h"

#include <QDialog>

#include <functional>

class CKepButton;
class CKepPreviewBar;
class QLabel;
class QScrollArea;

// The print preview: a bar of buttons above the pages of a report and the page status below
// them. Print closes it with kPrint, so that the caller prints the same report without asking
// again; Close closes it with 0.
class CKepPreviewWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPrint = 2;
    // The bar's buttons, by command id.
    static constexpr int kCmdPrint = 58116;
    static constexpr int kCmdOptions = 59113;
    static constexpr int kCmdNext = 58114;
    static constexpr int kCmdPrior = 58115;
    static constexpr int kCmdPages = 58113;
    static constexpr int kCmdZoomIn = 58117;
    static constexpr int kCmdZoomOut = 58118;
    static constexpr int kCmdClose = 58112;
    static constexpr int kCmdHelp = 57670;
    static constexpr int kPrinterChanged = 0xD001;
    static constexpr int kLayoutChanged = 0xD002;

    explicit CKepPreviewWindow(QWidget* parent = nullptr);

    CKepPreviewView& View() { return *view_; }
    CKepButton* Button(int id) const;
    CKepPreviewBar& Bar() { return *bar_; }
    // How the preview starts from the page count it was last left with: two pages side by
    // side, or one page zoomed in.
    void SetPreviewPages(uint32_t pages);
    // Whether the user switched between one and two pages in this preview.
    bool HasChosenPages() const { return pagesChosen_; }
    // The options button runs this and, when it answers true, lays the report out again.
    void SetOptionsHandler(std::function<bool()> handler);
    // Makes the report anew on the printer as it now is (another paper or orientation);
    // false closes the preview.
    void SetRebuildHandler(std::function<bool()> handler) { rebuild_ = std::move(handler); }
    // Printing options changed: 0xD001 the printer changed, the report is made anew; 0xD002
    // the report is laid out again. True when the id is one of these.
    bool OnSettingsChanged(int id);
    // The status panes: the page text, the report's note and its title.
    QString GetStatusText() const;
    void Command(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Page Down and Page Up turn the pages; true when the key was one of them.
    bool TurnPage(const QKeyEvent& event);
    void PlaceOverMainWindow(QWidget* parent);
    void OnPreviewPrint();
    void UpdateButtons();

    CKepPreviewView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* status_ = nullptr;
    CKepPreviewBar* bar_ = nullptr;
    bool pagesChosen_ = false;
    std::function<bool()> options_;
    std::function<bool()> rebuild_;
};
