/*
 * Supplies the application with a factory that builds the layout sheet on request. Each call looks
 * up the main frame's current zone, finds that zone's layout in the application's table, and fills
 * a new sheet from the live settings. The caller receives the sheet and, through an output
 * argument, a pointer to the settings it edits.
 */
#include "app/shell/LayoutOptions.h"

#include "app/product/ConfigManager.h"
#include "app/shell/KestrovaApp.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepLayoutSheet.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/windows/KepWindowServices.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 9231;
constexpr int kCaptionString = 6187;
constexpr int kTitlesString = 26647;
constexpr uint16_t kSchemeItem = 108;
const std::vector<uint16_t> kLayouts{201, 202, 203, 204, 101};

// The layout of the zone the view shows, so the sheet opens on that zone's page.
uint16_t CurrentLayout()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepFrame* frame = KepGetMainFrame();
    const CKepView* view = frame != nullptr ? frame->GetView() : nullptr;
    // With no frame or view the key is 0, which is still compared with the table.
    const uint16_t key = view != nullptr ? view->GetCurrentZone() : 0;
    for (int row = 0; row < CKestrovaApp::GetZoneCount(); ++row) {
        if (CKestrovaApp::GetZoneKey(row) == key)
            return CKestrovaApp::GetZoneLayout(row);
    }
    // No row matched, so AddPages gets 0 as its starting layout.
    return 0;
}
} // namespace

void KesInstallLayoutOptions()
{
    // The lambda captures nothing, so application, scheme and zone are read at each call.
    CKestrovaApp::SetLayoutSheetFactory(
        [](const CKepLayoutSettings& live, QWidget* parent, CKepLayoutSettings*& copy)
            -> std::unique_ptr<CKepPropertySheet> {
            CVrxTraceScope trace(kFileId, 1);
            auto sheet = std::make_unique<CKepLayoutSheet>(kCaptionString, parent);
            auto* app = dynamic_cast<CKestrovaApp*>(KepGetApp());
            const CConfigManager* store = app != nullptr ? app->GetConfigManager() : nullptr;
            const auto scheme = static_cast<uint16_t>(app != nullptr ? app->GetGeneralItem(kSchemeItem, 0) : 0);
            sheet->SetLook(store != nullptr ? store->GetDisplaySettings() : nullptr, scheme);
            // On failure the sheet is destroyed here and copy keeps its old value.
            if (!sheet->AddPages(kLayouts, CurrentLayout(), KepLoadStringOr(kTitlesString, ""), live, 0))
                return nullptr;
            copy = sheet->GetSettings();
            return sheet;
        });
}
