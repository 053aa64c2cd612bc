#pragma once
#include <memory>

class CRynSongSettings;
struct KepSettingsClass;

// A new song settings object of the class; null when the class makes another kind.
std::unique_ptr<CRynSongSettings> RynMakeSongSettings(const KepSettingsClass* settingsClass);
