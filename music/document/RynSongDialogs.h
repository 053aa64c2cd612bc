#pragma once
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/songedits/BarSpanChooser.h"
#include "music/songedits/TempoVolumeSteps.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepEventKernel;
class CRynControlArray;
class CKepMidiTrack;
class CKepEventState;
class CKepMidiMap;
class CRynFormulaSettings;
class CRynPasteClipData;
class CRynSection;
class CRynSegment;
class CRynSongSettings;
struct RynExportOptions;
struct RynPartContext;

// What the Convert Meter dialog starts from, and what the user chose in it.
// Where a part sheet opened over a copy of a part stands in the song: the section and bar its
// Test Bar plays, and the edited cell that plays there in place of the song's.
struct RynPartSheetPlace {
    uint16_t sectionId = 0;
    int32_t bar = INT32_MIN;
    const CRynSegment* segment = nullptr;
};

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
    // The output device's monitor gain: the meters' gain when the options leave the gain to
    // the program.
    int32_t monitorGain = 100;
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

// The bars of a section and the selected ones, for the bar dialogs.
struct RynBarsRequest {
    int32_t barCount = 0;
    int32_t pickupBars = 0;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    uint16_t timeSig = 0;
};
struct RynInsertBarsChoice {
    int32_t bar = 0; // the bar count for the end of the section
    int32_t count = 0;
    uint16_t timeSig = 0;
};
struct RynDeleteBarsChoice {
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    bool exceptSpan = false;
};

// What the Section Marker dialog is shown. The marker is the bar's own, or null.
struct RynMarkerRequest {
    int32_t pickupBars = 0;
    int32_t bar = 0;
    uint16_t substyleMask = 0;
    bool styleDocument = false;
    uint16_t defaultKey = 0;
    const CKepEventKernel* marker = nullptr;
};
struct RynMarkerChoice {
    bool present = false; // false removes the bar's marker
    bool newLineChanged = false;
};

// What the Tempo or Volume Change dialog is shown, and the change of every bar of the span
// it chose.
struct RynChangeRequest {
    bool tempo = true;
    int32_t pickupBars = 0;
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    int32_t baseValue = 0;
    const CRynControlArray* bars = nullptr;
};
struct RynChangeChoice {
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    std::vector<RynBarChange> changes;
};

// What Go To Location starts from.
struct RynGotoRequest {
    int32_t pickupBars = 0;
    int32_t barCount = 0;
    std::string markers;
    int32_t bar = 0;
    bool preferBar = false;
    bool preferMarker = false;
};
struct RynRangeChoice {
    int32_t firstBar = 0;
    int32_t lastBar = 0;
    bool allTracks = false;
};

// What Change Style starts from and what the user chose.
struct RynStyleChangeRequest {
    std::string styleName;
    const RynPartRecord* part = nullptr; // the current track's
    uint8_t substyle = 1;                 // for an audition
    uint16_t styleFlags = 0;
    uint16_t trackTextElement = 0;
    bool emptySegments = false;
    bool repeatSegments = false;
    int preset = -1; // 0 all tracks, 1 the track only, -1 the user chooses
};
struct RynStyleChangeChoice {
    std::string styleName;
    uint16_t styleFlags = 0;
    bool emptySegments = false;
    bool repeatSegments = false;
};

// What Paste Style is shown: the section's parts in track order, the selected tracks and the
// song's meter; and the style, fragment and options the user chose.
struct RynPasteStyleRequest {
    std::vector<RynPartRecord> parts;
    int firstTrack = 0;
    int lastTrack = 0;
    uint16_t meter = 0x0404;
};
struct RynPasteStyleChoice {
    std::string styleName;
    uint16_t fragment = 0;
    bool merge = false;
    bool omitMelody = true;
    bool repeat = true;
    bool keepScope = false;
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
    // Whether the command's dialog is there; the song zones keep the others disabled.
    virtual bool HasDialog(int command) const
    {
        (void)command;
        return false;
    }
    virtual bool InsertBars(const RynBarsRequest& request, RynInsertBarsChoice& choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    virtual bool DeleteBars(const RynBarsRequest& request, RynDeleteBarsChoice& choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    // The new marker goes into the event when the choice keeps one.
    virtual bool SectionMarker(const RynMarkerRequest& request, CKepEventKernel& marker, RynMarkerChoice& choice)
    {
        (void)request;
        (void)marker;
        (void)choice;
        return false;
    }
    virtual bool ChangeTempoOrVolume(const RynChangeRequest& request, RynChangeChoice& choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    virtual bool GoToLocation(const RynGotoRequest& request, int32_t& bar)
    {
        (void)request;
        (void)bar;
        return false;
    }
    virtual bool SelectRange(const RynBarSpanSetup& span, const std::string& trackName, bool allTracks,
                             RynRangeChoice& choice)
    {
        (void)span;
        (void)trackName;
        (void)allTracks;
        (void)choice;
        return false;
    }
    virtual bool ChangeStyle(const RynStyleChangeRequest& request, RynStyleChangeChoice& choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    // The adjust sheet of an adjust command; true with a record that has something to do.
    virtual bool Adjust(int command, uint16_t trackId, bool singleTrack, const CRynSection& section,
                        const RynBarSpanSetup& span, RynAdjustParams& params)
    {
        (void)command;
        (void)trackId;
        (void)singleTrack;
        (void)section;
        (void)span;
        (void)params;
        return false;
    }
    // The adjust sheet for the selected events of one segment in the segment editor; the grid
    // divisor is the editor's grid as parts of a quarter note.
    virtual bool AdjustEvents(uint16_t trackId, const CRynSegment& segment, const std::vector<int32_t>& selection,
                              int32_t gridDivisor, RynAdjustParams& params)
    {
        (void)trackId;
        (void)segment;
        (void)selection;
        (void)gridDivisor;
        (void)params;
        return false;
    }
    virtual bool PasteStyle(const RynPasteStyleRequest& request, RynPasteStyleChoice& choice)
    {
        (void)request;
        (void)choice;
        return false;
    }
    // The paste choices, written straight into the paste; false drops the paste. The song's
    // settings colour the destination tracks.
    virtual bool PasteChoices(CRynPasteClipData& paste, const CRynSongSettings& settings)
    {
        (void)paste;
        (void)settings;
        return false;
    }
    // The part sheet over a copy of a part (the Edit Segment dialog's): true after OK, with the
    // range and set-up events it edited; the song is not touched. Test Bar plays the bar of the
    // section with the edited segment in place of the cell's.
    virtual bool SetupPartCopy(const RynPartContext& context, const CKepMidiMap& notes, CKepEventKernel& range,
                               CKepEventState& setup, const RynPartSheetPlace& place)
    {
        (void)context;
        (void)notes;
        (void)range;
        (void)setup;
        (void)place;
        return false;
    }
    virtual std::unique_ptr<CRynPartSheet> CreatePartSheet(uint32_t sheetFlags)
    {
        (void)sheetFlags;
        return nullptr;
    }
};
