#include "framework/help/KepHelpWindow.h"

#include "common/VrxTraceScope.h"
#include "framework/windows/KepPrintDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QCoreApplication>
#include <QApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QShortcut>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 9261;
constexpr int kFileRole = Qt::UserRole + 1;
const QString kRequestScheme = QStringLiteral("request");
// The least width of the page beside the pane.
constexpr int kMinPageWidth = 150;

QString FromUtf8(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 5);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CKepHelpWindow::CKepHelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , panes_(new QTabWidget)
    , contentsTree_(new QTreeWidget)
    , indexFilter_(new QLineEdit)
    , indexList_(new QListWidget)
    , searchText_(new QLineEdit)
    , searchList_(new QListWidget)
    , browser_(new QTextBrowser)
{
    CVrxTraceScope trace(kFileId, 1);
    resize(900, 640);
    // Links are followed here: request links go to the program, not to the desktop.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { FollowLink(url); });

    auto* back = new QToolButton;
    back->setText(tr("Back"));
    auto* forward = new QToolButton;
    forward->setText(tr("Forward"));
    auto* home = new QToolButton;
    home->setText(tr("Contents"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { ShowContents(); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);
    // Back and Forward from the keyboard (Alt+Left and Alt+Right) wherever the focus is in the
    // window, as in any help viewer: after a click on a contents line the focus is in the tree.
    auto* backKey = new QShortcut(QKeySequence::Back, this);
    auto* forwardKey = new QShortcut(QKeySequence::Forward, this);
    connect(backKey, &QShortcut::activated, browser_, &QTextBrowser::backward);
    connect(forwardKey, &QShortcut::activated, browser_, &QTextBrowser::forward);
    // The signal comes before the browser's source is the new page: the page is the signal's.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        missingTopic_ = false;
        SelectContentsLine(source.fileName());
    });
    // The page shown goes to the printer, as from the help window readers know.
    auto* print = new QToolButton;
    print->setText(tr("Print"));
    print->setToolTip(tr("Print the page shown (Ctrl+P)"));
    connect(print, &QToolButton::clicked, this, [this] { PrintPage(); });
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, this, [this] { PrintPage(); });
    auto* tools = new QHBoxLayout;
    tools->addWidget(back);
    tools->addWidget(forward);
    tools->addWidget(home);
    tools->addWidget(print);
    tools->addStretch();

    contentsTree_->setHeaderHidden(true);
    // A title wider than the pane shows whole and the pane scrolls sideways to it, as the
    // desktop's trees do, rather than ending in "...".
    contentsTree_->header()->setStretchLastSection(false);
    contentsTree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    contentsTree_->setTextElideMode(Qt::ElideNone);
    contentsTree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(contentsTree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString file = item->data(0, kFileRole).toString();
        if (!file.isEmpty())
            ShowPage(file.toStdString());
    });
    connect(contentsTree_, &QTreeWidget::itemClicked, contentsTree_, &QTreeWidget::itemActivated);

    auto* indexPane = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPane);
    indexLayout->addWidget(new QLabel(tr("Type the word to find:")));
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(indexList_);
    connect(indexFilter_, &QLineEdit::textChanged, this, [this](const QString& text) { FillIndex(text); });
    // As in the help indexes readers know: typing chooses the nearest keyword, the arrows move
    // in the list without leaving the box, and Enter shows the chosen keyword's page.
    indexFilter_->installEventFilter(this);
    connect(indexFilter_, &QLineEdit::returnPressed, this, [this] {
        if (const QListWidgetItem* item = indexList_->currentItem())
            ShowPage(item->data(kFileRole).toString().toStdString());
    });

    auto* searchPane = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->addWidget(new QLabel(tr("Type the words to search for:")));
    auto* searchRow = new QHBoxLayout;
    auto* searchButton = new QPushButton(tr("List Topics"));
    searchRow->addWidget(searchText_);
    searchRow->addWidget(searchButton);
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(searchList_);
    connect(searchButton, &QPushButton::clicked, this, [this] { RunSearch(searchText_->text()); });
    // Enter lists the topics of new words; with the words just searched, it shows the topic
    // chosen in the list, which the arrows move from the box.
    searchText_->installEventFilter(this);
    connect(searchText_, &QLineEdit::returnPressed, this, [this] {
        const QListWidgetItem* item = searchList_->currentItem();
        if (item != nullptr && searchText_->text() == searchedText_)
            ShowPage(item->data(kFileRole).toString().toStdString());
        else
            RunSearch(searchText_->text());
    });

    for (QListWidget* list : {indexList_, searchList_}) {
        connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
            ShowPage(item->data(kFileRole).toString().toStdString());
        });
        connect(list, &QListWidget::itemClicked, list, &QListWidget::itemActivated);
    }

    panes_->addTab(contentsTree_, tr("Contents"));
    panes_->addTab(indexPane, tr("Index"));
    panes_->addTab(searchPane, tr("Search"));
    splitter_ = new QSplitter;
    splitter_->addWidget(panes_);
    splitter_->addWidget(browser_);
    splitter_->setStretchFactor(1, 3);
    splitter_->setChildrenCollapsible(false);
    // The pane never hides a tab behind scroll arrows and the page keeps a readable width, so a
    // window placed beside the main window on a small screen is made wide enough for both.
    panes_->setMinimumWidth(TabsWidth());
    browser_->setMinimumWidth(kMinPageWidth);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { paneWidthChosen_ = true; });

    // Find in the page shown: Ctrl+F opens the box under the page, Enter and F3 find the next
    // place (from the top again after the last), Escape closes the box.
    findBar_ = new QWidget;
    auto* findRow = new QHBoxLayout(findBar_);
    findRow->setContentsMargins(0, 0, 0, 0);
    findText_ = new QLineEdit;
    auto* findNext = new QToolButton;
    findNext->setText(tr("Find Next"));
    findRow->addWidget(new QLabel(tr("Find in this topic:")));
    findRow->addWidget(findText_, 1);
    findRow->addWidget(findNext);
    findBar_->hide();
    findText_->installEventFilter(this);
    connect(findText_, &QLineEdit::returnPressed, this, [this] { FindInPage(findText_->text()); });
    connect(findNext, &QToolButton::clicked, this, [this] { FindInPage(findText_->text()); });
    auto* findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, [this] {
        findBar_->show();
        findText_->setFocus();
        findText_->selectAll();
    });
    auto* findNextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(findNextKey, &QShortcut::activated, this, [this] {
        if (findText_->text().isEmpty()) {
            findBar_->show();
            findText_->setFocus();
        } else {
            FindInPage(findText_->text());
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    // The page and the pane take the height; the find box keeps its own.
    layout->addWidget(splitter_, 1);
    layout->addWidget(findBar_);
}

bool CKepHelpWindow::FindInPage(const QString& text)
{
    CVrxTraceScope trace(kFileId, 22);
    if (text.isEmpty())
        return false;
    bool found = browser_->find(text);
    if (!found) {
        // From the top again after the last place.
        QTextCursor top = browser_->textCursor();
        top.movePosition(QTextCursor::Start);
        browser_->setTextCursor(top);
        found = browser_->find(text);
    }
    // Words the page does not hold turn the box red, as in the desktop's viewers.
    QPalette colours = findText_->palette();
    colours.setColor(QPalette::Base, found ? palette().color(QPalette::Base) : QColor(0xFF, 0xC8, 0xC8));
    findText_->setPalette(colours);
    if (!found)
        QApplication::beep();
    return found;
}

void CKepHelpWindow::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 6);
    QWidget::resizeEvent(event);
    if (paneWidthChosen_)
        return;
    // The page gets most of the width, also in a narrow window beside the main window, but the
    // pane keeps room for all three of its tabs.
    const int width = splitter_->width();
    const int tabs = TabsWidth();
    const int panes = std::max(tabs, std::min({260, width * 35 / 100, width - kMinPageWidth}));
    splitter_->setSizes({panes, width - panes});
}

void CKepHelpWindow::hideEvent(QHideEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    QWidget::hideEvent(event);
    if (hiddenHandler_ && !event->spontaneous())
        hiddenHandler_();
}

int CKepHelpWindow::TabsWidth() const
{
    CVrxTraceScope trace(kFileId, 17);
    return panes_->tabBar()->sizeHint().width() + 2 * panes_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

bool CKepHelpWindow::Open(const std::string& helpFile)
{
    CVrxTraceScope trace(kFileId, 2);
    if (helpFile == helpFile_ && library_.IsLoaded())
        return true;
    helpFile_.clear();
    if (!library_.Load(helpFile))
        return false;
    helpFile_ = helpFile;
    browser_->clearHistory();
    browser_->setSearchPaths({FromUtf8(library_.GetFolder())});
    FillContents();
    indexFilter_->clear();
    FillIndex({});
    searchList_->clear();
    return true;
}

void CKepHelpWindow::FillContents()
{
    CVrxTraceScope trace(kFileId, 7);
    contentsTree_->clear();
    QTreeWidgetItem* heading = nullptr;
    for (const KepHelpContentsLine& line : library_.GetContents()) {
        QTreeWidgetItem* item = nullptr;
        if (line.level == 0 || heading == nullptr) {
            item = new QTreeWidgetItem(contentsTree_);
            if (line.level == 0)
                heading = item;
        } else {
            item = new QTreeWidgetItem(heading);
        }
        item->setText(0, FromUtf8(line.title));
        // A narrow pane cuts long titles short; the whole title shows when pointed at.
        item->setToolTip(0, FromUtf8(line.title));
        item->setData(0, kFileRole, FromUtf8(line.file));
    }
    contentsTree_->expandAll();
}

void CKepHelpWindow::SelectContentsLine(const QString& file)
{
    CVrxTraceScope trace(kFileId, 8);
    // The contents follow the page shown, as far as the contents list it.
    for (QTreeWidgetItemIterator it(contentsTree_); *it != nullptr; ++it) {
        if (!file.isEmpty() && (*it)->data(0, kFileRole).toString() == file) {
            contentsTree_->setCurrentItem(*it);
            contentsTree_->scrollToItem(*it);
            return;
        }
    }
    contentsTree_->clearSelection();
}

void CKepHelpWindow::FillIndex(const QString& filter)
{
    CVrxTraceScope trace(kFileId, 9);
    indexList_->clear();
    const std::vector<KepHelpIndexEntry> index = library_.GetIndex();
    for (size_t i = 0; i < index.size(); ++i) {
        const KepHelpIndexEntry& entry = index[i];
        QString term = FromUtf8(entry.term);
        if (!filter.isEmpty() && !term.startsWith(filter, Qt::CaseInsensitive))
            continue;
        // A term of several pages names the page on each of its lines.
        const auto sameTerm = [&](size_t other) {
            return other < index.size() && FromUtf8(index[other].term).compare(term, Qt::CaseInsensitive) == 0;
        };
        if (sameTerm(i + 1) || (i > 0 && sameTerm(i - 1))) {
            if (const KepHelpPage* page = library_.FindPage(entry.file))
                term += QStringLiteral(" - ") + FromUtf8(page->title);
        }
        auto* item = new QListWidgetItem(term, indexList_);
        item->setData(kFileRole, FromUtf8(entry.file));
    }
    if (!filter.isEmpty() && indexList_->count() > 0)
        indexList_->setCurrentRow(0);
}

bool CKepHelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 18);
    if (watched == findText_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        findBar_->hide();
        browser_->setFocus();
        return true;
    }
    QListWidget* list = watched == indexFilter_ ? indexList_ : watched == searchText_ ? searchList_ : nullptr;
    if (list != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            if (list->currentItem() == nullptr && list->count() > 0)
                list->setCurrentRow(0);
            else
                QCoreApplication::sendEvent(list, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CKepHelpWindow::RunSearch(const QString& query)
{
    CVrxTraceScope trace(kFileId, 3);
    searchText_->setText(query);
    searchList_->clear();
    for (const KepHelpPage* page : library_.Search(query.toStdString())) {
        auto* item = new QListWidgetItem(FromUtf8(page->title), searchList_);
        item->setData(kFileRole, FromUtf8(page->file));
    }
    searchedText_ = query;
    if (searchList_->count() > 0)
        searchList_->setCurrentRow(0);
}

void CKepHelpWindow::ShowPane(Pane pane)
{
    CVrxTraceScope trace(kFileId, 10);
    panes_->setCurrentIndex(static_cast<int>(pane));
    if (pane == Pane::Index)
        indexFilter_->setFocus();
    else if (pane == Pane::Search)
        searchText_->setFocus();
}

CKepHelpWindow::Pane CKepHelpWindow::GetPane() const
{
    CVrxTraceScope trace(kFileId, 11);
    return static_cast<Pane>(panes_->currentIndex());
}

void CKepHelpWindow::ShowContents()
{
    CVrxTraceScope trace(kFileId, 12);
    ShowPage(library_.GetContentsFile());
}

void CKepHelpWindow::ShowPage(const std::string& file)
{
    CVrxTraceScope trace(kFileId, 13);
    if (library_.FindPage(file) == nullptr && file != library_.GetContentsFile())
        return;
    missingTopic_ = false;
    browser_->setSource(QUrl::fromLocalFile(QDir(FromUtf8(library_.GetFolder())).filePath(FromUtf8(file))));
    SelectContentsLine(FromUtf8(file));
}

void CKepHelpWindow::ShowTopic(uint32_t topic)
{
    CVrxTraceScope trace(kFileId, 4);
    const std::string file = library_.GetTopicFile(topic);
    if (!file.empty()) {
        ShowPage(file);
        return;
    }
    browser_->setHtml(tr("<h1>No page for this topic</h1><p>The help has no page for topic %1 yet. "
                         "Use the Contents, Index or Search tab to find what you need.</p>")
                          .arg(topic));
    missingTopic_ = true;
}

void CKepHelpWindow::FollowLink(const QUrl& url)
{
    CVrxTraceScope trace(kFileId, 15);
    if (url.scheme() == kRequestScheme) {
        bool number = false;
        const uint32_t request = url.path().toUInt(&number, 10);
        if (number && requestHandler_)
            requestHandler_(request);
        return;
    }
    if (url.isRelative() || url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
        browser_->setSource(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void CKepHelpWindow::PrintPage()
{
    CVrxTraceScope trace(kFileId, 19);
    QPrinter printer(QPrinter::HighResolution);
    // Named before the dialog, which offers the name for a file it prints to.
    printer.setDocName(browser_->documentTitle().trimmed());
    CKepPrintDialog dialog(false, CKepPrintDialog::kPrinting, &printer, this);
    if (dialog.DoModal() == 1)
        PrintPage(printer);
}

void CKepHelpWindow::PrintPage(QPrinter& printer) const
{
    CVrxTraceScope trace(kFileId, 20);
    printer.setDocName(browser_->documentTitle().trimmed());
    browser_->print(&printer);
}

std::string CKepHelpWindow::GetCurrentFile() const
{
    CVrxTraceScope trace(kFileId, 14);
    if (missingTopic_)
        return {};
    const QUrl source = browser_->source();
    return source.isLocalFile() || source.isRelative() ? source.fileName().toStdString() : std::string();
}
