/*
 * Takes the application's small font at construction and spreads it over the controls at
 * initialisation.
 */
#include "platform/ui/VrxDialog.h"

#include "platform/ui/VrxApp.h"

CVrxDialog::CVrxDialog(int templateId, QWidget* parent)
    : KepDialogWnd(templateId, parent), dialogFont_(VrxGetAppFont(false, false)) {}

bool CVrxDialog::OnInitDialog() {
    VrxSetFontTree(this, dialogFont_);
    return true;
}
