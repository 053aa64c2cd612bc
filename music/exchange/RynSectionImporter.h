#pragma once
#include "music/exchange/ChordExtractOptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepEventState;
class CRynChordArray;
class CRynFormulaSettings;
class CRynSection;
class CRynSongParts;
class CRynSongSettings;
struct CRynImportRequest;
struct RynPartRecord;
class CRynImportMap;
class CRynRhythmSegment;
class CRynSegment;
class CRynMelodyArray;
class CRynSegmentArray;
class CRynTimeSigArray;

// Builds the sections of the import and exchange previews and extracts chords and
// rhythm from melodies: a Chords track of the recognized chords and a Rhythm track whose
// hits play those chords' voices wherever the melodies struck them.
class CRynSectionImporter {
public:
    // One chord of the Chords track while it is being built.
    struct ExtractedChord {
        int32_t start = 0;
        int32_t length = 0;
        uint32_t pattern = 0;
        uint8_t bass = 128;
        std::vector<uint8_t> voicing;  // custom voicing, empty for none
        bool empty = true;
        // The note (0-11) the bass guide leads with where the chord begins; -1 for none.
        int guideBass = -1;
    };

    CRynSectionImporter() = default;
    virtual ~CRynSectionImporter();

    // Forgets the sections and the rows.
    void Reset();
    // Takes the request's sections and a copy of its rows; the chord request, when given,
    // names the section of the extracted Chords and Rhythm tracks.
    void Setup(const CRynImportRequest* request, const CRynImportRequest* chordRequest);
    // The first row whose destination value (or, with inItems, source item) holds the track id
    // in its low or high 16 bits; KEP_NONE when none does.
    int FindAssignment(uint16_t trackId, bool inItems) const;
    const CRynSection* GetSourceSection() const { return m_sourceSection; }
    const CRynSection* GetChordSection() const { return m_chordSection; }

    // The report of the next extraction, with the naming values of its note names.
    void SetLogging(bool on, uint16_t preference, bool lowerOctave);
    void ClearLog();
    // Null while the report is off.
    const std::string* GetLog() const { return m_report.get(); }

    // Moves a progress bar to a position from 0 to 100.
    using Progress = std::function<void(int)>;

    // The Import Midi preview: the song settings are set up afresh for the request's
    // destinations and the destination section is built from them: each melody, drum or
    // lyric destination holds its sources overlaid, chords and rhythm come from the
    // extraction's section.
    void BuildImport(CRynSection& destination, CRynSongSettings& settings);
    // The Exchange Tracks preview: the song's own settings with the request's destinations;
    // a destination fed by one track of its kind gets a copy of it, one fed by several
    // melodies or rhythms a melody composed of them (rhythms played on their chords).
    void BuildExchange(CRynSection& destination, CRynSongSettings& settings, const CRynFormulaSettings& formulas);

    // Chords and rhythm extracted from the melodies sent to the Rhythm destination of a
    // MIDI import: the destination section gets those sources, a Chords and a Rhythm track.
    // Answers the number of dropped notes; the resolved Chord Tones go into the options.
    int ExtractChords(CRynSection& destination, ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                      const Progress& progress = {});
    // As ExtractChords for an exchange, whose rhythm sources are first played as notes on
    // the chord tracks they follow; those chord tracks join the destination section too.
    int ExtractChordsAndRhythm(CRynSection& destination, ChordExtractOptions& options,
                               const CRynFormulaSettings& formulas, const Progress& progress = {});

    // Extraction from one composed melody of the section's length: the chord map, the
    // Chords array and its voicing setting, the one Rhythm segment. The guide is the
    // melody that guides the bass, or null. Answers the number of dropped notes.
    int ExtractFromMelody(const CRynMelodyArray& melody, const CRynSegmentArray* guide, const CRynTimeSigArray& bars,
                          int32_t resolution, ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                          CRynChordArray& chords, CKepEventKernel& chordRange, CRynRhythmSegment& rhythm);

    // The steps of the extraction.
    int BuildChordMap(CRynImportMap& map, const CRynMelodyArray& melody, const ChordExtractOptions& options,
                      const CRynFormulaSettings& formulas, const CRynSegmentArray* guide, const CRynTimeSigArray& bars,
                      int32_t resolution);
    void BuildChordTrack(std::vector<ExtractedChord>& chords, CKepEventKernel& chordRange, const CRynImportMap& map,
                         int chordTones, const CRynFormulaSettings& formulas);
    int ExtractRhythm(CRynRhythmSegment& rhythm, const CKepEventKernel& chordRange,
                      const std::vector<ExtractedChord>& chords, const CRynSegmentArray& melody,
                      const ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                      const CRynTimeSigArray& bars, int32_t length, int32_t resolution);
    void FixInversions(std::vector<ExtractedChord>& chords, const CKepEventKernel& chordRange,
                       const CRynFormulaSettings& formulas, const ChordExtractOptions& options);
    static void WriteChordArray(CRynChordArray& array, const std::vector<ExtractedChord>& chords, int32_t resolution);

    // The hits of a rhythm segment played as notes on the voiced chords of a chord track:
    // the melody array gets one segment of the section's length holding them.
    void RenderRhythm(CRynSegmentArray& melody, const CRynSegmentArray& chords, const CKepEventKernel& chordRange,
                      const CRynSegment& rhythm, const CKepEventState& partState, const CRynFormulaSettings& formulas);

    // A line of 80 "=", the title centred in 80 columns, a line of 80 "=".
    static std::string ReportBanner(const char* title);

private:
    void Report(const std::string& text);
    void Step(int position) const;
    // The settings' part list: the track layout's parts that are destinations, in layout order.
    void SetUpPartList(CRynSongSettings& settings) const;
    // The destination section rebuilt from the settings over the source section's bars,
    // one segment a track; updates suspended and batch mode on.
    void RebuildFromSettings(CRynSection& destination, const CRynSongSettings& settings) const;
    void FinishBuild(CRynSection& destination, const CRynSongSettings& settings) const;
    // One source of a composed melody: a track of the source section and, for a rhythm,
    // the chord track it plays on (0 for none).
    struct ComposeSource {
        uint16_t source = 0;
        uint16_t chord = 0;
    };
    // Overlays the sources on the melody: tracks of the melody's kind with their repeats
    // resolved, rhythms played as notes on their chord tracks; a rhythm without a chord
    // track gives no notes. Each source taken (and with stateOfSkipped every source) adds
    // its controller state and its channel.
    void ComposeMelody(CRynSegmentArray& melody, const std::vector<ComposeSource>& sources,
                       const CRynFormulaSettings& formulas, bool stateOfSkipped, CKepEventState& state,
                       uint8_t* channel, uint16_t missingCheck);
    int Extract(CRynSection& destination, ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                const Progress& progress, bool withRhythms);

    const CRynSongSettings* m_sourceSettings = nullptr;
    const CRynSection* m_sourceSection = nullptr;
    const CRynSection* m_chordSection = nullptr;
    std::vector<uint32_t> m_items;
    std::vector<uint32_t> m_destinations;

    std::unique_ptr<std::string> m_report;
    uint16_t m_preference = 4256;
    bool m_lowerOctave = false;
    const Progress* m_progress = nullptr;
};

// The Bass Guide Track choices of a request: "(none)" first, then every melody source that is
// no extraction input, by part index and name. Answers the default: the candidate with the
// lowest average pitch (the first of equals; parts without notes never win), KEP_NONE without one.
int FillGuideTrackChoices(std::vector<int>& values, std::vector<std::string>& texts, const CRynImportRequest& request);
// The extraction options' defaults, with the guide choices of the request and its default guide.
void InitChordExtractOptions(ChordExtractOptions& options, const CRynImportRequest& request);
