/*
 * Collects the title and the options for packaging a song and tells the wizard sheet which
 * optional steps to show. Setup has to run before the page opens, because OnInitDialog derives the
 * ticks and the enabled boxes from what it stored. After that OnCommand mirrors each click into a
 * member, and a change to protection or the publisher link is reported to the sheet at once.
 */
#include "music/songdialogs/RynPackagePreparePage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QEvent>
#include <QLineEdit>

namespace {
constexpr uint16_t kFileId = 2132;
}  // namespace

namespace {
// Bits of the song's existing protection flags that limit what this page lets the user change.
constexpr uint32_t kLockCredits = 0x0001;
constexpr uint32_t kPreventEditing = 0x0004;
} // namespace

CRynPackagePreparePage::CRynPackagePreparePage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynPackagePreparePage::Setup(const std::string& documentTitle, const std::string& songTitle,
                                   bool styleDetachUnavailable, uint32_t protectionFlags, uint32_t publisher,
                                   uint32_t member)
{
    CVrxTraceScope trace(kFileId, 1);
    m_documentTitle = documentTitle;
    m_songTitle = songTitle;
    m_styleUnavailable = styleDetachUnavailable;
    m_flags = protectionFlags;
    m_publisher = publisher;
    m_member = member;
}

std::string CRynPackagePreparePage::DefaultTitle() const
{
    CVrxTraceScope trace(kFileId, 2);
    // The song's own title wins; the document title stands in for an empty one and is cut to 64
    // characters. A shorter title passes through substr whole.
    return !m_songTitle.empty() ? m_songTitle : m_documentTitle.substr(0, kTitleLimit);
}

bool CRynPackagePreparePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepPropertyPage::OnInitDialog();
    m_title = DefaultTitle();
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTitle));
    edit->setMaxLength(kTitleLimit);
    RynSetWidgetText(edit, m_title);
    edit->setEnabled((m_flags & kLockCredits) == 0);
    // Lets eventFilter see the title field lose focus.
    edit->installEventFilter(this);
    const bool editing = (m_flags & kPreventEditing) == 0;
    // Detaching styles starts ticked wherever it is possible, while the three other clean-ups
    // start unticked. Existing protection against editing disables all four.
    m_detachStyles = !m_styleUnavailable && editing;
    GetDlgItem(kDetachStyles)->setEnabled(m_detachStyles);
    m_joinSegments = m_fixNoteNames = m_optimizeVelocities = false;
    for (const int id : {kJoinSegments, kFixNoteNames, kOptimizeVelocities})
        GetDlgItem(id)->setEnabled(editing);
    // A protected song keeps its protection; the next step shows it read-only.
    m_applyProtection = true;
    GetDlgItem(kApplyProtection)->setEnabled(m_flags == 0);
    // Either id is enough to tick the link, but a song that already has a publisher id cannot have
    // the link changed here.
    m_linkPublisher = m_publisher != 0 || m_member != 0;
    GetDlgItem(kLinkPublisher)->setEnabled(m_publisher == 0);
    const std::pair<int, bool> ticks[] = {{kDetachStyles, m_detachStyles}, {kJoinSegments, false},
                                          {kFixNoteNames, false}, {kOptimizeVelocities, false},
                                          {kApplyProtection, m_applyProtection}, {kLinkPublisher, m_linkPublisher}};
    for (const auto& [id, on] : ticks)
        RynCheck(GetDlgItem(id), on);
    // The sheet has to learn the starting state too, since setting the ticks above does not run
    // the page's own click handling.
    ReportToSheet();
    return true;
}

void CRynPackagePreparePage::ReportToSheet()
{
    CVrxTraceScope trace(kFileId, 4);
    // The publisher step is asked for only while no publisher id is known.
    const bool publish = m_linkPublisher && m_publisher == 0;
    // The low bit asks for the protection step and bit 16 for the publisher step: 1 is protection
    // alone, 65537 is both.
    SendToSheet(kAskOptionalPages, LPARAM((publish ? 65536 : 0) + (m_applyProtection ? 1 : 0)));
}

void CRynPackagePreparePage::TakeTitle()
{
    CVrxTraceScope trace(kFileId, 5);
    QWidget* edit = GetDlgItem(kTitle);
    m_title = RynWidgetText(edit);
    // An emptied title falls back to the default, which is also written back so that the field
    // shows what will be used.
    if (m_title.empty()) {
        m_title = DefaultTitle();
        RynSetWidgetText(edit, m_title);
    }
}

bool CRynPackagePreparePage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 6);
    // The event still goes on to the base class, so the field handles its loss of focus as usual.
    if (event->type() == QEvent::FocusOut && watched == GetDlgItem(kTitle))
        TakeTitle();
    return CKepPropertyPage::eventFilter(watched, event);
}

bool CRynPackagePreparePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 7);
    if (code != BN_CLICKED)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    const bool on = RynIsChecked(GetDlgItem(id));
    switch (id) {
    case kDetachStyles: m_detachStyles = on; return true;
    case kJoinSegments: m_joinSegments = on; return true;
    case kFixNoteNames: m_fixNoteNames = on; return true;
    case kOptimizeVelocities: m_optimizeVelocities = on; return true;
    case kApplyProtection:
        m_applyProtection = on;
        // A publisher link comes only with protection.
        if (!on) {
            m_linkPublisher = false;
            RynCheck(GetDlgItem(kLinkPublisher), false);
        }
        // Runs after the link has been cleared, so the report below carries both changes. Ticking
        // protection again frees the link box but does not tick it.
        GetDlgItem(kLinkPublisher)->setEnabled(on && m_publisher == 0);
        ReportToSheet();
        return true;
    case kLinkPublisher:
        m_linkPublisher = on;
        ReportToSheet();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

LRESULT CRynPackagePreparePage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 8);
    // The title field may still have the focus when the wizard moves on, for instance by keyboard,
    // so the text is taken here as well.
    TakeTitle();
    return CKepPropertyPage::OnWizardNext();
}

bool CRynPackagePreparePage::OnWizardFinish()
{
    CVrxTraceScope trace(kFileId, 9);
    TakeTitle();
    return CKepPropertyPage::OnWizardFinish();
}
