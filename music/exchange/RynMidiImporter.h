#pragma once
#include "music/events/RynPartRecord.h"
#include "music/events/RynTimeSigArray.h"
#include "music/exchange/MidiEventText.h"
#include "music/exchange/MidiImportOptions.h"
#include "music/theory/RynMusicTrack.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepValueArray;
class CPlatformFile;
class CRynSection;

// What an import makes of the sources: the parts and their music, the control and lyric
// music, and the bars, all at the chosen resolution and moved to the chosen origin.
struct MidiImportResult {
    int32_t resolution = 0;
    int32_t length = 0;
    CRynTimeSigArray bars;
    CRynMusicTrack control;
    CRynMusicTrack lyrics;
    // One music track per destination, in the order of the parts.
    std::vector<std::unique_ptr<CRynMusicTrack>> music;
    std::vector<RynPartRecord> parts;
};

// Turns the channel tracks of a MIDI file into the tracks of a section: one melody or
// drum part per channel source (drums optionally combined), the control and lyric music,
// bars from the file's time signatures, an origin and a resolution of the program's own,
// and the level control that becomes the master volume.
class CRynMidiImporter {
public:
    // More destination tracks than a section can tell apart by their track ids.
    static constexpr int kMaxDestinations = 255;
    // The bars of a song.
    static constexpr int kMaxBars = 999;

    CRynMidiImporter() = default;
    virtual ~CRynMidiImporter();

    void ClearSources();
    void SetSources(const std::vector<const MidiImportSource*>& sources, int32_t division, int32_t endTick);
    void SetLogging(bool on, uint16_t preference, bool lowerOctave, const MidiNameLookup* names);
    // Where a long import reports how far it got (0-100); none when empty. The wizard's
    // progress bar follows it.
    void SetProgress(std::function<void(int)> progress) { m_progress = std::move(progress); }
    void ClearLogging();
    // Null while logging is off.
    const std::string* GetLog() const { return m_log.get(); }

    // The kinds (4 melody, 5 drum) of the destination tracks, in source order.
    int CountDestinations(const MidiImportOptions& options, std::vector<uint8_t>& kinds) const;
    // Imports into the result; the number of events discarded or ignored, or -1 with the
    // reason in the error text when the sources cannot become a section.
    int Import(MidiImportResult& result, std::string& text, std::string& copyright, MidiImportOptions& options,
               std::string& errorText);

    // Import into a section: the parts' tracks filled from their music, the bars from the
    // bar map, the section's initial meter, key, tempo and volume from the control music,
    // and its later tempo, key and volume changes and markers in the bars they fall in.
    int ImportIntoSection(CRynSection& section, std::string& text, std::string& copyright, MidiImportOptions& options,
                          std::string& errorText);

    // The bar map from the control track's time signatures, at the source division;
    // answers the start tick.
    int32_t BuildBars(CRynTimeSigArray& bars, const CRynMusicTrack& control, const MidiImportOptions& options);
    // The mean step curve of one controller over the tracks, and its deviation.
    static int32_t BuildLevelCurve(CKepValueArray& curve, const std::vector<const CRynMusicTrack*>& tracks,
                                   int32_t length, uint32_t kind);
    void ChooseLevelControl(MidiImportResult& result, MidiImportOptions& options);

    static bool IsAllowedTimeSig(uint16_t timeSig);
    // The first allowed resolution not below the division; 960 above it.
    static int32_t ChooseResolution(int32_t division);

private:
    // The sources without a channel: lyrics to the lyric music, all else to the control
    // music; answers the events the conversion left.
    int ImportControlTracks(MidiImportResult& result, int32_t end);
    void LogText(const std::string& text);
    void LogSectionHeader(const std::string& name);
    void LogDiscarded(const std::string& name, const CKepEventArray& events);
    void Step(int position) const
    {
        if (m_progress)
            m_progress(position);
    }

    std::vector<const MidiImportSource*> m_sources;
    int32_t m_division = KEP_NONE;
    int32_t m_endTick = KEP_NONE;
    std::unique_ptr<std::string> m_log;
    uint16_t m_preference = 4256;
    bool m_lowerOctave = false;
    const MidiNameLookup* m_names = nullptr;
    std::function<void(int)> m_progress;
};
