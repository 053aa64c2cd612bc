/*
 * Edits a song's credits directly in a borrowed credits object, so there is no separate save step.
 * Loading fills the controls from that object. Typed title and comments are taken when their edit
 * loses focus or the page is left, while the grid fetches and returns its texts by message, with
 * the credit number as row id. An empty stored title stands for the file name, and this one rule
 * drives both the check box and the title edit. The credits must be set before the dialog is
 * initialized, because the rows are built just once, there.
 */
#include "music/songsheet/RynSongCreditPage.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/document/RynCreditSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include <vector>

namespace {
constexpr uint16_t kFileId = 2184;
} // namespace

CRynSongCreditPage::CRynSongCreditPage()
    : CKepPropertyPage(kDialogId, 0)
{
    CVrxTraceScope trace(kFileId, 5);
    m_grid = new CKepPropGridCtrl;
}

// The grid is created without a parent. Once it has one, Qt deletes it together with that parent,
// so only a grid that was never placed is deleted here.
CRynSongCreditPage::~CRynSongCreditPage()
{
    CVrxTraceScope trace(kFileId, 6);
    if (m_grid->parent() == nullptr)
        delete m_grid;
}

void CRynSongCreditPage::SetCredits(CRynCreditSettings* credits, const std::string& fileName, bool isProtected)
{
    CVrxTraceScope trace(kFileId, 7);
    m_credits = credits;
    m_fileName = fileName;
    m_protected = isProtected;
}

bool CRynSongCreditPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    m_title = new CVrxEditCtrl(this);
    m_title->setFont(VrxGetAppFont(true, false));
    m_title->setMaxLength(kTitleLimit);
    if (RynReplaceItem(m_title, this, kTitle))
        m_title->installEventFilter(this);
    m_comments = qobject_cast<QPlainTextEdit*>(GetDlgItem(kComments));
    if (m_comments != nullptr)
        m_comments->installEventFilter(this);
    if (m_grid->CreateFromItem(this, kGrid)) {
        m_grid->Reset(14, 22, 2);
        BuildRows();
    }
    LoadValues();
    return true;
}

void CRynSongCreditPage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 8);
    m_grid->RemoveAllRows();
    if (m_credits == nullptr)
        return;
    std::vector<uint16_t> numbers;
    m_credits->GetCreditNumbers(numbers);
    // The row id is the credit number itself, which lets OnMessage use wParam directly to look up
    // a credit.
    for (uint16_t number : numbers) {
        CKepPropRow row;
        row.id = number;
        row.type = KEP_ROW_TEXT;
        row.name = m_credits->GetStoredLabel(number);
        row.parameter = kCreditLimit;
        row.enabled = !m_protected;
        m_grid->AddRow(row, 0, false);
    }
}

void CRynSongCreditPage::LoadValues()
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_credits == nullptr)
        return;
    const bool noTitle = m_credits->GetTitle().empty();
    QWidget* useFilename = GetDlgItem(kUseFilename);
    RynCheck(useFilename, noTitle);
    if (useFilename != nullptr)
        useFilename->setEnabled(!m_protected);
    if (m_title != nullptr) {
        // The file name is only displayed here, in a disabled edit; the stored title stays empty.
        m_title->SetTextCp(noTitle ? m_fileName : m_credits->GetTitle());
        m_title->setEnabled(!noTitle && !m_protected);
    }
    QWidget* popup = GetDlgItem(kPopup);
    RynCheck(popup, m_credits->GetShowComments());
    if (popup != nullptr)
        popup->setEnabled(!m_protected);
    if (m_comments != nullptr) {
        RynSetWidgetText(m_comments, m_credits->GetComments());
        // TakeComments relies on this flag to tell typing from loaded text.
        m_comments->document()->setModified(false);
        m_comments->setReadOnly(m_protected);
    }
    // The rows carry no number of their own; the texts come from the credits through
    // KEP_GRID_FORMAT.
    for (int i = 0; i < m_grid->GetRowCount(); ++i)
        m_grid->SetValue(i, 0);
    m_grid->update();
}

void CRynSongCreditPage::OnUseFilename()
{
    CVrxTraceScope trace(kFileId, 3);
    const bool useName = RynIsChecked(GetDlgItem(kUseFilename));
    // Clearing the box stores the file name as a real title to start from. An empty title would
    // make LoadValues check the box again.
    m_credits->SetTitle(useName ? std::string() : m_fileName);
    LoadValues();
    SetModified(true);
    // This has to follow LoadValues, which enables the edit; a disabled widget cannot take the
    // focus.
    if (!useName && m_title != nullptr) {
        m_title->setFocus(Qt::OtherFocusReason);
        m_title->selectAll();
    }
}

void CRynSongCreditPage::TakeTitle()
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_credits == nullptr || m_title == nullptr || !m_title->IsModified())
        return;
    m_credits->SetTitle(m_title->GetTextCp());
    SetModified(true);
}

void CRynSongCreditPage::TakeComments()
{
    CVrxTraceScope trace(kFileId, 10);
    if (m_credits == nullptr || m_comments == nullptr || !m_comments->document()->isModified())
        return;
    m_credits->SetComments(RynWidgetText(m_comments));
    m_comments->document()->setModified(false);
    SetModified(true);
}

bool CRynSongCreditPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_title)
            TakeTitle();
        else if (watched == m_comments)
            TakeComments();
    } else if (event->type() == QEvent::FocusIn && watched == m_comments) {
        // Only what is typed from now on counts as a change when the focus leaves again.
        m_comments->document()->setModified(false);
    }
    return CKepPropertyPage::eventFilter(watched, event);
}

// Leaving the page or ending the sheet with Enter takes a title or comments still being typed:
// no focus change tells the edit it is done.
bool CRynSongCreditPage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 4);
    TakeTitle();
    TakeComments();
    return CKepPropertyPage::OnKillActive();
}

// Tab goes on to the comments and Shift+Tab back to the file name check box. Moving up past the
// first row wraps to the last one, and moving down past the last wraps to the first; with no rows,
// last is -1 and nothing is selected.
void CRynSongCreditPage::OnGridLeave(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 12);
    const int last = m_grid->GetRowCount() - 1;
    if (code == KEP_GN_TABOUT) {
        m_grid->BeginEdit(KEP_NONE);
        const bool back = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
        if (QWidget* target = back ? GetDlgItem(kUseFilename) : static_cast<QWidget*>(m_comments))
            target->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    } else if (code == KEP_GN_UPOUT && last >= 0) {
        m_grid->SelectRow(last);
    } else if (code == KEP_GN_DOWNOUT && last >= 0) {
        m_grid->SelectRow(0);
    }
}

bool CRynSongCreditPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 13);
    switch (id) {
    case kUseFilename:
        if (code == BN_CLICKED)
            OnUseFilename();
        return true;
    case kPopup:
        if (code == BN_CLICKED && m_credits != nullptr) {
            m_credits->SetShowComments(RynIsChecked(GetDlgItem(kPopup)));
            SetModified(true);
        }
        return true;
    case kGrid:
        if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            OnGridLeave(code);
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

LRESULT CRynSongCreditPage::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 14);
    if (message == KEP_GRID_FORMAT) {
        // The text is kept in a member because a local string would be gone before the grid could
        // read the returned pointer.
        m_formatted = m_credits != nullptr ? m_credits->GetCreditText(static_cast<uint16_t>(wParam)) : std::string();
        return reinterpret_cast<LRESULT>(m_formatted.c_str());
    }
    if (message == KEP_GRID_PARSE) {
        const auto* text = reinterpret_cast<const char*>(lParam);
        const auto number = static_cast<uint16_t>(wParam);
        // Comparing first keeps a cell that was opened and left unchanged from marking the page as
        // modified.
        if (m_credits != nullptr && text != nullptr && m_credits->GetCreditText(number) != text) {
            m_credits->SetCreditText(number, text);
            SetModified(true);
        }
        return 0;
    }
    return CKepPropertyPage::OnMessage(message, wParam, lParam);
}
