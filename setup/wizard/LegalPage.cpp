/*
 * Shows the licence agreement and lets the user go on only after accepting it. OnInitDialog turns
 * the stored resource into readable text: it is unscrambled, converted to Windows-1252, expanded
 * and given the maker's name. The Copy button reaches CopyText through OnCommand, and OnWizardNext
 * checks the acceptance box.
 */
#include "setup/wizard/LegalPage.h"

#include "common/VrxProduct.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/engine/VrxSetupUtility.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"
#include "setup/wizard/VrxTextCtrl.h"

#include <QAbstractButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>

bool CLegalPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    ExpandItem(27710);
    SetItemFont(27710, false, true);
    SetItemFont(27709, false, true);
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(27689));
    if (edit == nullptr)
        return true;
    // Initialising the dialog again must not put a second helper on the same edit control.
    if (textCtrl_ == nullptr)
        textCtrl_ = new CVrxTextCtrl(edit);
    // The agreement is carried scrambled; without it the box stays empty.
    QFile file(QStringLiteral(":/setup/LICTEXT/1"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray stored = file.readAll();
        const std::string plain = VrxUnscrambleToString(std::string_view(stored.constData(), size_t(stored.size())));
        std::string text = SetupApp().ExpandSetupText(Utf8ToCp1252(plain));
        const std::string holder = VrxGetMakerName();
        // The search goes on behind the inserted name, so a name containing the mark could not
        // cause an endless loop. With a mark at 10 and a name of 8 characters, it resumes at 18.
        for (size_t at = text.find("#copy#"); at != std::string::npos; at = text.find("#copy#", at + holder.size()))
            text.replace(at, 6, holder);
        SetItemText(27689, text);
    }
    return true;
}

bool CLegalPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == 27687 && code == BN_CLICKED) {
        CopyText();
        return true;
    }
    return CSetupPage::OnCommand(id, code, lParam);
}

void CLegalPage::CopyText()
{
    auto* edit = qobject_cast<QPlainTextEdit*>(GetDlgItem(27689));
    if (edit == nullptr)
        return;
    // Copy everything, then give the user back the selection and view they had.
    const QTextCursor kept = edit->textCursor();
    const int scroll = edit->verticalScrollBar()->value();
    // Painting is held back so that the brief selection of the whole text does not flash on the
    // screen.
    edit->setUpdatesEnabled(false);
    edit->selectAll();
    edit->copy();
    edit->setTextCursor(kept);
    // The scroll position is restored after the cursor, because setting the cursor can scroll the
    // view.
    edit->verticalScrollBar()->setValue(scroll);
    edit->ensureCursorVisible();
    edit->setUpdatesEnabled(true);
}

LRESULT CLegalPage::OnWizardNext()
{
    const auto* accept = qobject_cast<QAbstractButton*>(GetDlgItem(27709));
    // A missing box counts as not accepted. The answer -1 keeps the wizard on this page.
    if (accept == nullptr || !accept->isChecked()) {
        SetupApp().MessageBoxById(26630, MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    return 0;
}

bool CLegalPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
