/*
 * Puts the page's font, fetched once at construction, on its controls at dialog initialisation,
 * and reports each activation and departure to the sheet. Without a sheet the report is skipped,
 * and the handlers still answer true.
 */
#include "platform/ui/VrxPropertyPage.h"

#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxApp.h"

CVrxPropertyPage::CVrxPropertyPage(int templateId)
    : KepPageWnd(templateId), pageFont_(VrxGetAppFont(false, false)) {}

bool CVrxPropertyPage::OnInitDialog() {
    VrxSetFontTree(this, pageFont_);
    return true;
}

bool CVrxPropertyPage::OnSetActive() {
    if (GetSheetWnd() != nullptr)
        KepPostMessage(GetSheetWnd(), KEP_PAGE_ACTIVATED, 0, reinterpret_cast<LPARAM>(this));
    return true;
}

bool CVrxPropertyPage::OnKillActive() {
    if (GetSheetWnd() != nullptr)
        KepPostMessage(GetSheetWnd(), KEP_PAGE_DEACTIVATED, 0, reinterpret_cast<LPARAM>(this));
    return true;
}
