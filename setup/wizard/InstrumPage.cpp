/*
 * Offers the instrument entries in a list and hands out the parts of the chosen one. A list row
 * and its string number are the same, so selected_ serves as both. Back and Next store the row,
 * and Field loads and splits that string again when asked.
 */
#include "setup/wizard/InstrumPage.h"

#include "common/VrxUtility.h"
#include "platform/core/Cp1252.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <QListWidget>

bool CInstrumPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    SetItemFont(27653, false, true);
    ExpandItem(27654);
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(27655))) {
        list->clear();
        for (int id = 0; id < kEntryCount; ++id) {
            std::vector<std::string> fields;
            VrxSplitText(fields, SetupApp().Strings().Load(static_cast<uint32_t>(id)), "|");
            list->addItem(QString::fromStdString(Cp1252ToUtf8(" " + (fields.empty() ? std::string() : fields[0]))));
        }
        // With no entries the list has no row to select, and TakeSelection then stores -1.
        list->setCurrentRow(selected_);
    }
    return true;
}

void CInstrumPage::TakeSelection()
{
    if (const auto* list = qobject_cast<QListWidget*>(GetDlgItem(27655)))
        selected_ = list->currentRow();
}

std::string CInstrumPage::Field(int field) const
{
    // This catches the -1 of an empty list as well as a row past the end.
    if (selected_ < 0 || selected_ >= kEntryCount)
        return {};
    std::vector<std::string> fields;
    VrxSplitText(fields, SetupApp().Strings().Load(static_cast<uint32_t>(selected_)), "|");
    // For an entry "a|b", field 1 gives "b" and field 2 gives an empty string. The field must not
    // be negative.
    return field < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(field)] : std::string();
}

LRESULT CInstrumPage::OnWizardBack()
{
    TakeSelection();
    return 0;
}

LRESULT CInstrumPage::OnWizardNext()
{
    TakeSelection();
    return 0;
}

bool CInstrumPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
