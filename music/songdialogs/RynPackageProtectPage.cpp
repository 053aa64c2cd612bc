#include "music/songdialogs/RynPackageProtectPage.h"

#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"

#include <QCheckBox>
#include <QLineEdit>

#include <iterator>

namespace {

constexpr uint32_t kAspectBits[] = {0x1, 0x2, 0x4, 0x1000, 0x2000, 0x100, 0x200, 0x400};
constexpr uint32_t kRemovableBit = 0x10000;
// Locked credits and a protection the author can remove, until the author chooses.
constexpr uint32_t kFirstChoice = 0x1 | kRemovableBit;
constexpr int kAspectNames = 10507;
constexpr int kPasswordLimit = 12;

QCheckBox* Check(const CKepPropertyPage& page, int id)
{
    return qobject_cast<QCheckBox*>(page.GetDlgItem(id));
}

} // namespace

CRynPackageProtectPage::CRynPackageProtectPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynPackageProtectPage::Setup(bool creditsComplete, uint32_t flags)
{
    m_creditsComplete = creditsComplete;
    m_flags = flags != 0 ? flags : kFirstChoice;
}

bool CRynPackageProtectPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    const std::string names = RynDialogText(kAspectNames);
    for (size_t i = 0; i < std::size(kAspectBits); ++i) {
        QCheckBox* box = Check(*this, kFirstAspect + int(i));
        RynSetWidgetText(box, " " + RynTextField(names, int(i)));
        box->setChecked((m_flags & kAspectBits[i]) != 0);
    }
    Check(*this, kRemovable)->setChecked((m_flags & kRemovableBit) != 0);
    auto* password = qobject_cast<QLineEdit*>(GetDlgItem(kPassword));
    password->setMaxLength(kPasswordLimit);
    password->setEchoMode(QLineEdit::Password);
    RynSetWidgetText(password, m_password);
    GetDlgItem(kCreditsNote)->setVisible(!m_creditsComplete);
    UpdateControls();
    return true;
}

void CRynPackageProtectPage::UpdateControls()
{
    GetDlgItem(kPassword)->setEnabled(Check(*this, kRemovable)->isChecked());
}

void CRynPackageProtectPage::Collect()
{
    if (!HasWindow())
        return;
    uint32_t flags = 0;
    for (size_t i = 0; i < std::size(kAspectBits); ++i) {
        if (Check(*this, kFirstAspect + int(i))->isChecked())
            flags |= kAspectBits[i];
    }
    const bool removable = Check(*this, kRemovable)->isChecked();
    if (removable)
        flags |= kRemovableBit;
    m_flags = flags;
    // A protection nobody may remove needs no password.
    m_password = removable ? RynWidgetText(GetDlgItem(kPassword)) : std::string();
}

bool CRynPackageProtectPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == kRemovable && code == BN_CLICKED) {
        UpdateControls();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CRynPackageProtectPage::OnKillActive()
{
    Collect();
    return CKepPropertyPage::OnKillActive();
}

bool CRynPackageProtectPage::OnWizardFinish()
{
    Collect();
    return CKepPropertyPage::OnWizardFinish();
}
