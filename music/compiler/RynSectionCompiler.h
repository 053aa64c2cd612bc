#pragma once
#include "music/compiler/RynMetronomeSetup.h"
#include "music/settings/RynExportSettings.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepEventState;
class CKepMidiStream;
class CKepMidiTrack;
class CRynMusicTrack;
class CRynSection;
class CRynSegment;
struct RynPartRecord;

// The earlier name of the export options, still used by callers.
using RynExportRequest = RynExportOptions;

// Turns one section of a song into sound: renders the tracks of a request over a tick
// range, crops, transposes and places them, gives each its initial controller state and
// builds a playback stream or MIDI tracks from them. Made for one request; it borrows the
// section and owns nothing between calls.
class CRynSectionCompiler {
public:
    static constexpr uint16_t kControlTrack = 0;
    static constexpr uint16_t kMetronomeTrack = 0xFF00;
    // Header values that tell a stream's receiver which request built it.
    static constexpr uint32_t kPlayStream = 2;
    static constexpr uint32_t kSpanStream = 3;
    static constexpr uint32_t kPreviewStream = 4;
    // String ids of the progress label and the export track names.
    static constexpr int32_t kCompilingLabel = 10279;
    static constexpr int32_t kControlName = 10310;
    static constexpr int32_t kMetronomeName = 10316;

    CRynSectionCompiler(const CRynSection& section, uint16_t tempo, uint16_t volume, uint16_t reverb,
                        uint8_t metronomeChannel, int32_t positionRate, int32_t leadIn, int16_t cropMode,
                        bool pickupLoop);
    virtual ~CRynSectionCompiler();
    CRynSectionCompiler(const CRynSectionCompiler&) = delete;
    CRynSectionCompiler& operator=(const CRynSectionCompiler&) = delete;

    // The metronome's set-up and clicks; by default those of default sound settings.
    void SetMetronomeSetup(const RynMetronomeSetup& setup) { m_metronome = setup; }
    // Called with positions 0..100 while a long compile runs.
    using ProgressHook = void (*)(void* user, int32_t position);
    void SetProgressHook(ProgressHook hook, void* user);

    // Whether the request would put two sound sources on one MIDI channel.
    bool HasChannelConflict(uint16_t trackId, uint8_t workspaceChannel) const;
    int CollectTracks(std::vector<uint16_t>& out, bool sound, const std::vector<uint16_t>& given, bool control,
                      bool lyrics, bool silenced, int32_t metronomeMode, int32_t countIn) const;
    // A new track (the caller owns it) with the track's music over [first, end), or null.
    std::unique_ptr<CRynMusicTrack> CompileTrack(uint16_t trackId, int32_t first, int32_t end, int segmentIndex,
                                                 const CRynSegment* override, const CKepEventState* stateOverride,
                                                 int32_t tempoPercent, int32_t metronomeMode, bool notation) const;
    // The play stream of the bars and, when a loop stream is given, one more repetition.
    bool CompileStream(CKepMidiStream& stream, CKepMidiStream* loop, const std::vector<uint16_t>& given,
                       int firstBar, int lastBar, int32_t countIn, int32_t metronomeMode, uint16_t outputMode,
                       int32_t transpose) const;

    // One bar, one segment or a segment being edited; KEP_NONE for no segment index or bar.
    bool CompileSpanStream(CKepMidiStream& stream, int32_t& countInTicks, uint16_t trackId, bool addTrack,
                           bool barFlag, int segmentIndex, int bar, int32_t metronomeMode, int32_t countIn,
                           int32_t tempoPercent, bool noLeadIn, const CRynSegment* override,
                           const CKepEventState* stateOverride) const;
    // Selected events of a segment played in their musical context.
    bool CompileEventPreview(CKepMidiStream& stream, uint16_t trackId, int segmentIndex, int32_t tick,
                             const CKepEventState* stateOverride, const CKepEventKernel& event,
                             const CKepEventKernel* second) const;
    // One track over the bars for notation, starting at tick 0.
    std::unique_ptr<CRynMusicTrack> CompileTrackBars(uint16_t trackId, int firstBar, int lastBar) const;
    // Named MIDI tracks of the bars for a MIDI file; empty when no track was compiled. The
    // transposition comes separately from the options.
    std::vector<CKepMidiTrack> CompileExport(std::vector<std::string>& names, int32_t& endTick,
                                             const RynExportOptions& options, int firstBar, int lastBar,
                                             int32_t transpose) const;
    // The names CompileExport gives the tracks it compiles for the options, the control
    // track's first: what an export wizard lists before anything is compiled.
    static std::vector<std::string> ExportTrackNames(const CRynSection& section, const RynExportOptions& options);
    // Folds the control track's master volume into every other track's expression (1) or
    // channel volume (2).
    static void MergeLevels(std::vector<std::unique_ptr<CRynMusicTrack>>& tracks, uint16_t mode);

private:
    const RynPartRecord* Part(uint16_t trackId) const;
    std::vector<uint16_t> ExportTrackIds(const RynExportOptions& options) const;
    std::string ExportTrackName(uint16_t trackId) const;
    uint8_t ChannelOf(uint16_t trackId) const;
    void Progress(int32_t position) const;
    void AddTimeSig(CRynMusicTrack& track, uint16_t timeSig) const;
    // The count-in clicks with the metronome set-up as the track's initial state, so they are
    // heard; a metronome that is present but silent (mode 1) falls silent again where the
    // music starts, ahead of its first click.
    void AddCountIn(CRynMusicTrack& track, uint16_t timeSig, int32_t bars, int32_t metronomeMode) const;
    // The count-in goes at the tempo the music starts at: a tempo change on the first tick of
    // the compiled control track moves into the state the stream starts with.
    static void StartAtFirstTempo(CRynMusicTrack& control, int32_t start);
    // Drum tracks keep their notes, and the metronome its clicks, whatever the transposition.
    static bool IsTransposed(uint16_t trackId);

    const CRynSection& m_section;
    uint16_t m_tempo;
    uint16_t m_volume;
    uint16_t m_reverb;
    uint8_t m_metronomeChannel;
    int32_t m_positionRate;
    int32_t m_leadIn;
    int16_t m_cropMode;
    bool m_pickupLoop;
    RynMetronomeSetup m_metronome;
    ProgressHook m_progress = nullptr;
    void* m_progressUser = nullptr;
};
