/*
 * Routes icon variant requests from the song to the application's icon manager. ColourSongIcons
 * collects the manager, the open document and the display settings from the application, then
 * hands the song settings a short-lived sink. The sink keeps no state of its own and forwards what
 * it receives unchanged.
 */
#include "music/app/RynPartIconSink.h"

#include "framework/app/KepApp.h"
#include "framework/icons/KepIconManager.h"
#include "framework/settings/KepConfigManager.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2018;
}  // namespace

CRynPartIconSink::CRynPartIconSink(CKepIconManager& icons)
    : icons_(icons)
{
}

void CRynPartIconSink::SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant)
{
    CVrxTraceScope trace(kFileId, 1);
    icons_.SetIconVariant(count, iconIds, variant);
}

bool CRynPartIconSink::ColourSongIcons(const CKepApp& app)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepIconManager* icons = app.GetIconManager();
    // The cast gives null for a missing document as well as for one that is not a CRynSong, so
    // both end in false.
    const auto* song = dynamic_cast<const CRynSong*>(app.GetDocument());
    const CKepConfigManager* store = app.GetSettingsStore();
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    if (icons == nullptr || song == nullptr || display == nullptr)
        return false;
    CRynPartIconSink sink(*icons);
    song->GetSongSettings().ColourPartIcons(sink, *display);
    return true;
}
