/*
 * Greets the user with a picture, headings and a web link on a white page. OnInitDialog measures
 * where the text starts, and paintEvent places the picture by that measure. OnSetActive hides Back
 * and gives Next its own caption.
 */
#include "setup/wizard/IntroPage.h"

#include "common/VrxRegistry.h"
#include "platform/ui/VrxApp.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/VrxLinkCtrl.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

bool CIntroPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    if (QWidget* welcome = GetDlgItem(27672))
        textLeft_ = welcome->mapTo(this, QPoint(0, 0)).x();
    underlined_ = VrxGetAppFont(true, false);
    underlined_.setUnderline(true);
    SetItemFont(27672, true, true);
    SetItemFont(27691, true, false);
    SetItemFont(27704, false, true);
    // The link control is made once, even if the dialog is initialised again.
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(27673)); label != nullptr && link_ == nullptr) {
        link_ = new CVrxLinkCtrl(label);
        label->setFont(underlined_);
        const std::string site = VrxGetWebBase(false);
        SetItemText(27673, site);
        link_->SetLinkTarget(site);
    }
    ExpandItem(27672);
    ExpandItem(27691);
    // The page is white; its controls draw on it without a background of their own.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    return true;
}

void CIntroPage::paintEvent(QPaintEvent* event)
{
    CSetupPage::paintEvent(event);
    QPainter painter(this);
    // The picture is placed from the text's left edge: with textLeft_ at 200, x is (200 - 168) / 2
    // + 5 = 21.
    painter.drawPixmap((textLeft_ - 168) / 2 + 5, 15, QPixmap(QStringLiteral(":/setup/images/123.png")));
}

bool CIntroPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet()) {
        sheet->SetWizardButtons(PSWIZB_NEXT, true);
        sheet->ShowWizardButton(PSWIZB_BACK, false);
        sheet->SetWizardButtonText(PSWIZB_NEXT, 26666);
    }
    return CSetupPage::OnSetActive();
}
