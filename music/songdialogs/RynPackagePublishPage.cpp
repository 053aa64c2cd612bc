#include "music/songdialogs/RynPackagePublishPage.h"

#include <QSpinBox>

CRynPackagePublishPage::CRynPackagePublishPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynPackagePublishPage::Setup(uint32_t publisher, uint32_t member)
{
    m_publisher = publisher != 0 ? publisher : member;
    m_member = member;
}

bool CRynPackagePublishPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    if (auto* number = qobject_cast<QSpinBox*>(GetDlgItem(kPublisher))) {
        number->setRange(0, 0x7FFFFFFF);
        number->setValue(int(m_publisher));
    }
    return true;
}

void CRynPackagePublishPage::Collect()
{
    if (!HasWindow())
        return;
    if (const auto* number = qobject_cast<QSpinBox*>(GetDlgItem(kPublisher)))
        m_publisher = uint32_t(number->value());
}

bool CRynPackagePublishPage::OnKillActive()
{
    Collect();
    return CKepPropertyPage::OnKillActive();
}

bool CRynPackagePublishPage::OnWizardFinish()
{
    Collect();
    return CKepPropertyPage::OnWizardFinish();
}
