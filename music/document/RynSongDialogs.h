#pragma once
#include "music/document/RynSong.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepMidiTrack;
class CKepEventState;
class CKepMidiMap;
class CRynFormulaSettings;
class CRynSection;
class CRynSongSettings;
struct RynExportOptions;
struct RynPartContext;

// What the Convert Meter dialog starts from, and what the user chose in it.
struct RynMeterDialogState {
    uint16_t meter = 0;
    int32_t tempo = 0;
    int32_t pickupBars = 0; // the largest of all sections
};
struct RynMeterChoice {
    uint16_t meter = 0;
    uint16_t tempo = 0;
    bool fromDouble = false; // two old bars make one unit
    bool toDouble = false;   // two new bars make one unit
};

// What the Exchange Tracks wizard made: new song properties and, track by track, the new
// tracks of the first section. Both stay the wizard's.
struct RynExchangeChoice {
    const CRynSongSettings* properties = nullptr;
    const CRynSection* section = nullptr;
};

// What the Import Midi wizard made from a file: its section, its song properties and the texts
// it read. All stay the wizard's.
struct RynImportChoice {
    const CRynSection* section = nullptr;
    const CRynSongSettings* properties = nullptr;
    std::string title;
    std::string copyright;
    std::string comments;
};

// What the audio render takes beside the compiled tracks: the song's playback values, the
// end of the compiled span and the ID3 tag of the song's credits.
struct RynRenderRequest {
    uint16_t tempo = 1200;
    uint16_t masterVolume = 0x3FFF;
    uint16_t reverb = 0;
    int32_t ticksPerQuarter = 0;
    int32_t endTick = 0;
    std::vector<uint8_t> id3Tag;
};

// What the Package Song wizard is shown.
struct RynPackageState {
    std::string fileTitle;
    std::string songTitle;
    std::string path; // empty for a song never saved
    bool isStyle = false;
    bool creditsComplete = false;
    bool generalMidi = false;
    uint32_t protectionFlags = 0;
    uint32_t publisher = 0;
};

// The part setup sheet as the song document sees it. While it is shown, its Apply calls
// CRynSong::OnPartSheetApply, which reads the edited values back.
class CRynPartSheet {
public:
    virtual ~CRynPartSheet() = default;
    virtual void Setup(const RynPartContext& context, const CKepMidiMap& notes, CRynFormulaSettings* formulas, int page,
                       int option, bool readOnly) = 0;
    // Shows the sheet until the user closes it.
    virtual void DoModal() = 0;
    virtual uint16_t GetPartId() const = 0;
    virtual void GetRangeEvents(CKepEventKernel& range) const = 0;
    virtual void GetSetupEvents(CKepEventState& events) const = 0;
    // Writes the edited chord or scale types into the set.
    virtual void GetFormulas(CRynFormulaSettings& formulas) const = 0;
};

// The wizards and dialogs of the song commands. The window layer installs its own; tests
// answer them. Each answers Cancel (false, or null) until something is installed.
class CRynSongDialogs {
public:
    virtual ~CRynSongDialogs() = default;
    // False for anything but OK.
    virtual bool ConvertMeter(const RynMeterDialogState& state, RynMeterChoice& choice)
    {
        (void)state;
        (void)choice;
        return false;
    }
    virtual bool ExchangeTracks(const CRynSection& section, const CRynSongSettings& settings,
                                const std::string& fileTitle, RynExchangeChoice& choice)
    {
        (void)section;
        (void)settings;
        (void)fileTitle;
        (void)choice;
        return false;
    }
    // The Verify Style dialog before a style is saved: true lets the save go on.
    virtual bool VerifyStyle(const std::string& path, const CRynSectionArray& sections)
    {
        (void)path;
        (void)sections;
        return true;
    }
    virtual bool ImportMidi(const std::string& path, const KepSettingsClass& settingsClass, RynImportChoice& choice)
    {
        (void)path;
        (void)settingsClass;
        (void)choice;
        return false;
    }
    virtual bool PackageSong(const RynPackageState& state, RynPackageOptions& options)
    {
        (void)state;
        (void)options;
        return false;
    }
    // True when the author removed the protection (the dialog checks the password).
    virtual bool ShowProtection(CRynSong& song, const std::string& kindWord)
    {
        (void)song;
        (void)kindWord;
        return false;
    }
    // The Export Song wizard edits the options and the bar span; false for Cancel.
    virtual bool ExportSong(RynExportOptions& options, const CRynSection& section, int32_t& firstBar, int32_t& lastBar,
                            int32_t gain)
    {
        (void)options;
        (void)section;
        (void)firstBar;
        (void)lastBar;
        (void)gain;
        return false;
    }
    // Renders the compiled tracks to the options' audio file; true when it ended with OK, with
    // the recording gain it applied.
    virtual bool RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                             const RynExportOptions& options, int32_t& gain)
    {
        (void)tracks;
        (void)request;
        (void)options;
        (void)gain;
        return false;
    }
    virtual std::unique_ptr<CRynPartSheet> CreatePartSheet(uint32_t sheetFlags)
    {
        (void)sheetFlags;
        return nullptr;
    }
};
