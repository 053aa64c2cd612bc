#include "music/songdialogs/RynPackagePreparePage.h"

#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

QCheckBox* Check(const CKepPropertyPage& page, int id)
{
    return qobject_cast<QCheckBox*>(page.GetDlgItem(id));
}

} // namespace

CRynPackagePreparePage::CRynPackagePreparePage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynPackagePreparePage::Setup(const std::string& songTitle, const std::string& path, bool isStyle,
                                   uint32_t protectionFlags, uint32_t publisher, uint32_t member)
{
    title = songTitle;
    m_path = path;
    m_isStyle = isStyle;
    m_protectionFlags = protectionFlags;
    m_publisher = publisher;
    m_member = member;
}

bool CRynPackagePreparePage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(kTitle));
    edit->setMaxLength(64);
    RynSetWidgetText(edit, title);
    RynSetWidgetText(GetDlgItem(kPath), m_path.empty() ? RynDialogText(10576) : m_path);
    Check(*this, kDetachStyles)->setChecked(detachStyles);
    // A style keeps its own style data.
    Check(*this, kDetachStyles)->setEnabled(!m_isStyle);
    Check(*this, kJoinSegments)->setChecked(joinSegments);
    Check(*this, kFixNoteNames)->setChecked(fixNoteNames);
    Check(*this, kOptimizeVelocities)->setChecked(optimizeVelocities);
    // Protection and a publisher already on the song stay as they are.
    Check(*this, kApplyProtection)->setEnabled(m_protectionFlags == 0);
    Check(*this, kLinkPublisher)->setEnabled(m_publisher == 0);
    return true;
}

void CRynPackagePreparePage::Collect()
{
    if (!HasWindow())
        return;
    title = RynWidgetText(GetDlgItem(kTitle));
    detachStyles = Check(*this, kDetachStyles)->isChecked();
    joinSegments = Check(*this, kJoinSegments)->isChecked();
    fixNoteNames = Check(*this, kFixNoteNames)->isChecked();
    optimizeVelocities = Check(*this, kOptimizeVelocities)->isChecked();
    applyProtection = Check(*this, kApplyProtection)->isChecked();
    linkPublisher = Check(*this, kLinkPublisher)->isChecked();
}

bool CRynPackagePreparePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if ((id == kApplyProtection || id == kLinkPublisher) && code == BN_CLICKED) {
        Collect();
        SendToSheet(kAskOptionalPages, LPARAM((applyProtection ? 1 : 0) | (linkPublisher ? 0x10000 : 0)));
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CRynPackagePreparePage::OnKillActive()
{
    Collect();
    return CKepPropertyPage::OnKillActive();
}

bool CRynPackagePreparePage::OnWizardFinish()
{
    Collect();
    return CKepPropertyPage::OnWizardFinish();
}
