/*
 * Lets the user search a manager's topics for a phrase and pick one of the matches. Search takes
 * the phrase, fills the result list and records a chosen topic number, which GetChosenTopic still
 * answers after the dialog ends. Setup has to come before the dialog opens, because OnInitDialog
 * asserts on a null manager. The list, the chosen number and the OK button are kept in step: Reset
 * clears them together, and any edit of the phrase calls it, so results of an earlier phrase
 * cannot be confirmed.
 */
#include "music/tutorials/controls/KepTopicSearchDlg.h"

#include "common/VrxTraceScope.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/Cp1252.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2364;
constexpr int kMaxPhrase = 32;
constexpr uint16_t kDoubleClick = 2;

std::string Trim(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // The earlier test proved that a non-blank character exists, so the search from the end
    // succeeds too. With two spaces, "scale" and one space, first is 2, the last non-blank is 6
    // and the length is 6 - 2 + 1 = 5.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

CKepTopicSearchDlg::CKepTopicSearchDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CKepTopicSearchDlg::Setup(const CKepTopicManager* manager, int numbering)
{
    CVrxTraceScope trace(kFileId, 4);
    manager_ = manager;
    numbering_ = numbering;
}

bool CKepTopicSearchDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    if (manager_ == nullptr)
        AssertFail(240);
    CKepDialog::OnInitDialog();
    auto* group = qobject_cast<QGroupBox*>(GetDlgItem(kGroupId));
    if (group == nullptr) {
        AssertFail(245);
        return false;
    }
    // The group box title holds two texts parted by the first bar: the caption at rest and the
    // printf format for the number of matches. A title of "Topics|%d found" would give "Topics"
    // and "%d found"; without a bar the whole title is the idle caption and the format is empty.
    const std::string caption = Utf8ToCp1252(group->title().toStdString());
    const size_t bar = caption.find('|');
    idleCaption_ = caption.substr(0, bar);
    resultFormat_ = bar == std::string::npos ? std::string() : caption.substr(bar + 1);
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kPhraseId))) {
        edit->setMaxLength(kMaxPhrase);
        edit->installEventFilter(this);
    }
    results_ = qobject_cast<QListWidget*>(GetDlgItem(kResultsId));
    if (results_ != nullptr) {
        results_->installEventFilter(this);
        connect(results_, &QListWidget::itemDoubleClicked, this,
                [this] { OnCommand(kResultsId, kDoubleClick, 0); });
    }
    // Has to follow the lines above, since it shows idleCaption_ and clears results_.
    Reset();
    return true;
}

void CKepTopicSearchDlg::SetGroupCaption(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 5);
    if (auto* group = qobject_cast<QGroupBox*>(GetDlgItem(kGroupId)))
        group->setTitle(QString::fromStdString(Cp1252ToUtf8(text)));
}

void CKepTopicSearchDlg::Reset()
{
    CVrxTraceScope trace(kFileId, 6);
    SetGroupCaption(idleCaption_);
    if (results_ != nullptr)
        results_->clear();
    chosenTopic_ = 0;
    EnableDlgItem(IDOK, false);
}

bool CKepTopicSearchDlg::Search()
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string phrase = Trim(GetDlgItemText(kPhraseId));
    // A phrase of blanks only counts as empty: the box is cleared too, and the manager is not
    // asked.
    if (phrase.empty()) {
        SetDlgItemText(kPhraseId, std::string());
        Reset();
        return false;
    }
    std::vector<int32_t> found;
    if (manager_ != nullptr)
        manager_->SearchTopics(found, phrase);
    char caption[96];
    std::snprintf(caption, sizeof caption, resultFormat_.c_str(), static_cast<int>(found.size()));
    SetGroupCaption(caption);
    if (results_ != nullptr) {
        // Signals stay blocked while the list is rebuilt, so clearing it and choosing row 0 raise
        // no selection change; chosenTopic_ is set directly further down.
        results_->blockSignals(true);
        results_->clear();
        for (const int32_t number : found) {
            std::string title;
            // manager_ needs no test here: without a manager, found is empty and the loop does not
            // run.
            manager_->FormatTopicTitle(title, number, numbering_);
            auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(" " + title)), results_);
            // The topic number travels with the row, and OnCommand reads it back when the
            // selection changes.
            item->setData(Qt::UserRole, number);
        }
        if (!found.empty())
            results_->setCurrentRow(0);
        results_->blockSignals(false);
    }
    // The first match belongs to row 0, the row selected above, so the number and the highlighted
    // row agree.
    chosenTopic_ = found.empty() ? 0 : found.front();
    EnableDlgItem(IDOK, !found.empty());
    return !found.empty();
}

void CKepTopicSearchDlg::OnSearch()
{
    CVrxTraceScope trace(kFileId, 7);
    const bool found = Search();
    if (QWidget* target = GetDlgItem(found ? kResultsId : kPhraseId))
        target->setFocus();
}

bool CKepTopicSearchDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (id == kPhraseId && code == EN_CHANGE) {
        Reset();
        return true;
    }
    if (id == kSearchId && code == BN_CLICKED) {
        OnSearch();
        return true;
    }
    if (id == kResultsId && code == LBN_SELCHANGE) {
        const QListWidgetItem* item = results_ != nullptr ? results_->currentItem() : nullptr;
        chosenTopic_ = item != nullptr ? item->data(Qt::UserRole).toInt() : 0;
        return true;
    }
    if (id == kResultsId && code == kDoubleClick) {
        if (chosenTopic_ != 0)
            EndDialog(IDOK);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

bool CKepTopicSearchDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 9);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the phrase box searches and is consumed here, so the dialog does not also
            // take it as its default button.
            if (watched == GetDlgItem(kPhraseId)) {
                OnSearch();
                return true;
            }
            // Without a chosen topic the key goes on to the dialog (its default button).
            if (watched == results_ && chosenTopic_ != 0) {
                EndDialog(IDOK);
                return true;
            }
        }
    }
    return CKepDialog::eventFilter(watched, event);
}
