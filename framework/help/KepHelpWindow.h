#pragma once
#include "framework/help/KepHelpLibrary.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPrinter;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QUrl;

// The help window: the installed help pages in a browser, beside the table of contents, the
// index of titles and keywords, and a search over the pages' text. Links to web addresses
// open in the desktop's browser; links between pages stay in the window. A link
// "request:<number>" asks the program for that help request (65535: stop opening the help
// at start-up; other numbers: show that tutorials topic).
class CKepHelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Pane { Contents = 0, Index = 1, Search = 2 };

    explicit CKepHelpWindow(QWidget* parent = nullptr);

    // Reads the help file and the pages beside it (again when the file differs from the one
    // shown); false when it cannot be read.
    bool Open(const std::string& helpFile);
    const CKepHelpLibrary& GetLibrary() const { return library_; }

    void ShowPane(Pane pane);
    // The contents page.
    void ShowContents();
    // The topic's page; a page that says so for a topic without one.
    void ShowTopic(uint32_t topic);
    // Shows a page of the help folder by its file name.
    void ShowPage(const std::string& file);
    // Runs the search pane's query and lists the pages found.
    void RunSearch(const QString& query);
    // Finds the words in the page shown after the place found last, from the top again after the
    // last place; false (and a beep) when the page does not hold them (the Find box, Ctrl+F, F3).
    bool FindInPage(const QString& text);
    // Asks for a printer and prints the page shown on it (the Print button and Ctrl+P).
    void PrintPage();
    void PrintPage(QPrinter& printer) const;

    // Told when the window is hidden (closed by the reader, or hidden with the program).
    void SetHiddenHandler(std::function<void()> handler) { hiddenHandler_ = std::move(handler); }
    // Who hears the requests of the pages' request links; none ignores them.
    void SetRequestHandler(std::function<void(uint32_t)> handler) { requestHandler_ = std::move(handler); }
    // Follows a link of a page as a click on it does.
    void FollowLink(const QUrl& url);

    // The file name of the page shown, empty for the page of a missing topic.
    std::string GetCurrentFile() const;
    QTextBrowser* GetBrowser() const { return browser_; }
    QListWidget* GetIndexList() const { return indexList_; }
    QListWidget* GetSearchList() const { return searchList_; }
    QTreeWidget* GetContentsTree() const { return contentsTree_; }
    Pane GetPane() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillContents();
    void SelectContentsLine(const QString& file);
    void FillIndex(const QString& filter);
    // The width that shows the pane's three tabs whole.
    int TabsWidth() const;

    CKepHelpLibrary library_;
    std::string helpFile_;
    QTabWidget* panes_;
    QTreeWidget* contentsTree_;
    QLineEdit* indexFilter_;
    QListWidget* indexList_;
    QLineEdit* searchText_;
    QListWidget* searchList_;
    QTextBrowser* browser_;
    QSplitter* splitter_ = nullptr;
    std::function<void(uint32_t)> requestHandler_;
    std::function<void()> hiddenHandler_;
    QWidget* findBar_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QString searchedText_; // the words of the topics listed in the search pane
    bool missingTopic_ = false;
    // Set once the user drags the divider: resizing the window keeps the pane's width then.
    bool paneWidthChosen_ = false;
};
