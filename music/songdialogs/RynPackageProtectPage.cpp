/*
 * Lets the user choose the protection flags and a password for a packaged song, and checks them
 * before the wizard may go on. The boxes are driven by a table of control ids and flag bits.
 * Clicks change m_flags and then call Refresh, which brings the permit box and the password field
 * into line with it.
 */
#include "music/songdialogs/RynPackageProtectPage.h"

#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QLineEdit>

namespace {
constexpr uint16_t kFileId = 2133;
}  // namespace

namespace {

struct Box {
    int id;
    uint32_t bit;
};
// OnInitDialog and OnCommand both walk this table, so a new box needs just one entry with an
// unused bit.
constexpr Box kBoxes[] = {
    {CRynPackageProtectPage::kLockCredits, 0x0001},     {CRynPackageProtectPage::kLockStructure, 0x0002},
    {CRynPackageProtectPage::kPreventEditing, 0x0004},  {CRynPackageProtectPage::kPreventResave, 0x1000},
    {CRynPackageProtectPage::kPreventRepackage, 0x2000}, {CRynPackageProtectPage::kPreventCopy, 0x0100},
    {CRynPackageProtectPage::kPreventPrinting, 0x0400}, {CRynPackageProtectPage::kPreventExport, 0x0200},
};
constexpr uint32_t kLockCreditsBit = 0x0001;
constexpr int kMsgNotProtected = 10553;
constexpr int kMsgNotSecure = 10499;
constexpr int kMsgMissingCredits = 10551;

} // namespace

CRynPackageProtectPage::CRynPackageProtectPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynPackageProtectPage::Setup(bool creditsComplete, uint32_t currentFlags)
{
    CVrxTraceScope trace(kFileId, 1);
    m_creditsComplete = creditsComplete;
    m_current = currentFlags;
    // Zero leaves the default choice in m_flags standing, so an unprotected song starts from that.
    if (currentFlags != 0)
        m_flags = currentFlags;
}

bool CRynPackageProtectPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepPropertyPage::OnInitDialog();
    for (const Box& box : kBoxes) {
        RynCheck(GetDlgItem(box.id), (m_flags & box.bit) != 0);
        GetDlgItem(box.id)->setEnabled(!IsReadOnly());
    }
    qobject_cast<QLineEdit*>(GetDlgItem(kPassword))->setMaxLength(kPasswordLimit);
    Refresh();
    // Refresh leaves the enabled state alone on a read-only page, so these three are disabled
    // here.
    if (IsReadOnly())
        for (const int id : {kPermit, kPasswordLabel, kPassword})
            GetDlgItem(id)->setEnabled(false);
    RynCheck(GetDlgItem(kPermit), (m_flags & kPermitBit) != 0);
    return true;
}

void CRynPackageProtectPage::Refresh()
{
    CVrxTraceScope trace(kFileId, 3);
    // Permit cannot stand alone.
    if ((m_flags & ~kPermitBit) == 0)
        m_flags = 0;
    const bool permit = (m_flags & kPermitBit) != 0;
    if (!IsReadOnly()) {
        GetDlgItem(kPermit)->setEnabled(m_flags != 0);
        GetDlgItem(kPasswordLabel)->setEnabled(permit);
        GetDlgItem(kPassword)->setEnabled(permit);
    }
    RynCheck(GetDlgItem(kPermit), permit);
    // Withdrawing the permit drops the password, so a stale one cannot stay behind in the disabled
    // field.
    if (!permit)
        m_password.clear();
    // Setting the text can raise EN_CHANGE, which OnCommand would otherwise take for typing.
    m_refreshing = true;
    RynSetWidgetText(GetDlgItem(kPassword), m_password);
    m_refreshing = false;
}

bool CRynPackageProtectPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kPassword && code == EN_CHANGE) {
        if (!m_refreshing)
            m_password = RynWidgetText(GetDlgItem(kPassword));
        return true;
    }
    if (code == BN_CLICKED) {
        const bool on = RynIsChecked(GetDlgItem(id));
        if (id == kPermit) {
            m_flags = on ? m_flags | kPermitBit : m_flags & ~kPermitBit;
            Refresh();
            return true;
        }
        for (const Box& box : kBoxes)
            if (box.id == id) {
                m_flags = on ? m_flags | box.bit : m_flags & ~box.bit;
                Refresh();
                return true;
            }
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CRynPackageProtectPage::Validate()
{
    CVrxTraceScope trace(kFileId, 5);
    // A choice without flags is refused outright; the two checks below are questions that a Yes
    // lets through.
    if (m_flags == 0) {
        RynAsk(kMsgNotProtected, {}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // A read-only page skips this question because its password field is disabled and could not be
    // filled in.
    if ((m_flags & kPermitBit) != 0 && m_password.empty() && !IsReadOnly()
        && RynAsk(kMsgNotSecure, {}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes) {
        GetDlgItem(kPassword)->setFocus();
        return false;
    }
    if ((m_flags & kLockCreditsBit) != 0 && !m_creditsComplete
        && RynAsk(kMsgMissingCredits, {}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
        return false;
    return true;
}

LRESULT CRynPackageProtectPage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 6);
    // A result of -1 keeps the wizard on this page.
    return Validate() ? CKepPropertyPage::OnWizardNext() : -1;
}

bool CRynPackageProtectPage::OnWizardFinish()
{
    CVrxTraceScope trace(kFileId, 7);
    // The base class finishes only after the checks have passed.
    return Validate() && CKepPropertyPage::OnWizardFinish();
}
