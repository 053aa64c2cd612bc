#pragma once
#include <cstdint>
#include <string>

// The ten exports of the tutorials library, each null when the library or the export is
// missing. All are C functions.
struct KepTheoryExports {
    const void* (*getResourceInstance)() = nullptr;
    int (*getNumTopics)() = nullptr;
    int (*getFirstTopicRsrcId)() = nullptr;
    const char* (*getTopicResourceType)() = nullptr;
    int (*getNumImages)() = nullptr;
    int (*getFirstImageRsrcId)() = nullptr;
    int (*getNumSounds)() = nullptr;
    int (*getFirstSoundRsrcId)() = nullptr;
    const char* (*getSoundResourceType)() = nullptr;
    int (*getHotSpotImageRsrcId)(int fullColour) = nullptr;
};

// The file name the library is loaded by, without the platform's prefix and suffix.
inline constexpr const char* kKepTheoryLibraryName = "Vrtheory";

// Loads the tutorials library (never unloaded) and binds each export by its name. The
// library is looked for beside the program, then in the folder a test or a staged build
// set, then along the system's search path. Empty exports when it cannot be loaded.
KepTheoryExports KepLoadTheoryLibrary();
// Loads a library from a path instead (tests); empty exports when it does not load.
KepTheoryExports KepLoadTheoryLibraryFile(const std::string& path);
// Where KepLoadTheoryLibrary looks before the system's search path (empty: nowhere).
void KepSetTheoryLibraryFolder(const std::string& folder);
