/*
 * Shows the closing page and, when the user leaves its box checked, starts the installed program.
 * OnInitDialog fills in the product's title, checks the box and leaves Finish as the way out, with
 * Back hidden. OnWizardFinish then asks RunChecked for the state of the box at that moment.
 */
#include "setup/wizard/FinishPage.h"

#include "common/VrxProduct.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>

bool CFinishPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    const std::string title = VrxGetProductTitle(VrxGetProductCode(), VrxGetProductValue(VrxGetProductCode(), 2) != 0);
    std::string heading = ItemText(27690);
    // Only the first %s is replaced; a heading without one is shown as it is.
    if (const size_t at = heading.find("%s"); at != std::string::npos)
        heading.replace(at, 2, title);
    SetItemText(27690, heading);
    SetItemFont(27690, false, true);
    ExpandItem(27669);
    ExpandItem(27688);
    // Without a desktop folder no shortcut was put there; the page says where to look.
    if (QWidget* note = GetDlgItem(27699)) {
        const bool skipped = SetupApp().Installer().DesktopLinkSkipped();
        if (skipped)
            SetItemText(27699, SetupApp().LoadSetupText(26714));
        note->setVisible(skipped);
    }
    if (auto* run = qobject_cast<QAbstractButton*>(GetDlgItem(27685)))
        run->setChecked(true);
    SetItemFont(27685, false, true);
    ExpandItem(27685);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    if (CSetupSheet* sheet = Sheet()) {
        sheet->SetWizardButtons(PSWIZB_FINISH, false);
        sheet->ShowWizardButton(PSWIZB_BACK, false);
    }
    return true;
}

void CFinishPage::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the picture ends up on top.
    CSetupPage::paintEvent(event);
    QPainter painter(this);
    painter.drawPixmap(QRect(15, 15, 64, 64), QPixmap(QStringLiteral(":/setup/images/25857.png")));
}

// A missing box counts as unchecked, so nothing is started then.
bool CFinishPage::RunChecked() const
{
    const auto* run = qobject_cast<const QAbstractButton*>(GetDlgItem(27685));
    return run != nullptr && run->isChecked();
}

bool CFinishPage::OnWizardFinish()
{
    if (RunChecked())
        SetupApp().RunInstalledProgram();
    // The wizard may close whether or not the program was started.
    return true;
}
