#pragma once
#include <cstdint>
#include <string>

class CRynConfigManager;
class CRynExportSettings;
class CRynMidiSettings;
class CRynSong;
class CRynSoundServices;

// What Export Song takes from the application: the stored export options (group 206), the
// sound services that make a compiler with the MIDI and sound settings, the folders, and the
// output device's monitor gain.
struct RynExportEnvironment {
    CRynExportSettings* exportSettings = nullptr;
    // Keeps the options of a finished export in the user's settings and tells the other
    // instances; without it they live only until the program ends.
    CRynConfigManager* store = nullptr;
    const CRynSoundServices* sound = nullptr;
    std::string exportFolder; // general folder item 204
    std::string programFolder;
    // The MIDI settings whose selected output device gives the monitor gain; without them
    // the gain below.
    const CRynMidiSettings* midi = nullptr;
    int32_t monitorGain = 100;
};

// Export Song: the options for the song's file, the wizard, the compiled bars written as MIDI
// files or rendered as audio, and the message that says where the files went.
class CRynSongExport {
public:
    // Makes CRynSong::ExportSong run here; null removes it. The environment must outlive it.
    static void Install(const RynExportEnvironment* environment);
    static void Run(CRynSong& song, const RynExportEnvironment& environment, uint16_t sectionId, int32_t firstBar,
                    int32_t lastBar);
};
