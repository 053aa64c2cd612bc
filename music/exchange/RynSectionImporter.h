#pragma once
#include "music/exchange/ChordExtractOptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepEventKernel;
class CKepEventState;
class CRynChordArray;
class CRynFormulaSettings;
class CRynSection;
class CRynSongSettings;
struct CRynImportRequest;
class CRynImportMap;
class CRynRhythmSegment;
class CRynSegment;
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

    // Extraction from one composed melody of the section's length: the chord map, the
    // Chords array and its voicing setting, the one Rhythm segment. The guide is the
    // melody that guides the bass, or null. Answers the number of dropped notes.
    int ExtractFromMelody(const CRynSegmentArray& melody, const CRynSegmentArray* guide, const CRynTimeSigArray& bars,
                          int32_t resolution, ChordExtractOptions& options, const CRynFormulaSettings& formulas,
                          CRynChordArray& chords, CKepEventKernel& chordRange, CRynRhythmSegment& rhythm);

    // The steps of the extraction.
    int BuildChordMap(CRynImportMap& map, const CRynSegmentArray& melody, const ChordExtractOptions& options,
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

    const CRynSongSettings* m_sourceSettings = nullptr;
    const CRynSection* m_sourceSection = nullptr;
    const CRynSection* m_chordSection = nullptr;
    std::vector<uint32_t> m_items;
    std::vector<uint32_t> m_destinations;

    std::unique_ptr<std::string> m_report;
    uint16_t m_preference = 4256;
    bool m_lowerOctave = false;
};

// The Bass Guide Track choices of a request: "(none)" first, then every melody source that is
// no extraction input, by part index and name. Answers the default: the candidate with the
// lowest average pitch (the first of equals; parts without notes never win), KEP_NONE without one.
int FillGuideTrackChoices(std::vector<int>& values, std::vector<std::string>& texts, const CRynImportRequest& request);
// The extraction options' defaults, with the guide choices of the request and its default guide.
void InitChordExtractOptions(ChordExtractOptions& options, const CRynImportRequest& request);
