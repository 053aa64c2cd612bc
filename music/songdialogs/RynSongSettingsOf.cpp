/*
 * Creates a song settings object through the class record's create function and hands it over, set
 * to its defaults, only if it really is a CRynSongSettings.
 */
#include "music/songdialogs/RynSongSettingsOf.h"

#include "framework/settings/KepSettings.h"
#include "music/song/RynSongSettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2183;
}  // namespace

std::unique_ptr<CRynSongSettings> RynMakeSongSettings(const KepSettingsClass* settingsClass)
{
    CVrxTraceScope trace(kFileId, 1);
    if (settingsClass == nullptr || settingsClass->create == nullptr)
        return nullptr;
    std::unique_ptr<CKepSettings> made = settingsClass->create();
    auto* song = dynamic_cast<CRynSongSettings*>(made.get());
    if (song == nullptr)
        return nullptr;
    // On a failed cast made still deletes the object; here ownership passes to the derived
    // pointer.
    made.release();
    std::unique_ptr<CRynSongSettings> owned(song);
    owned->ResetDefaults();
    return owned;
}
