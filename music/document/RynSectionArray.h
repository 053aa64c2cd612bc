#pragma once
#include "music/song/RynSection.h"

#include <cstdint>
#include <memory>
#include <vector>

class CKepArchive;
class CKepValueMap;
class CRynSectionRefex;
class CRynSongSettings;
class CRynUndoManager;

// How the product lays out the first section of a new song or style.
struct RynLayoutRecord {
    int32_t substyleCount = 1;
    uint16_t meters[4] = {0x0404, 0, 0, 0};
    int32_t barsAfterMarker = 8;
    int32_t barsBeforeMarker = 0;
    int32_t mainBars = 0;
    int32_t fillBars = 0;
    int32_t introBars = 0;
    int32_t endingBars = 0;
};

// The sections of a song in descriptor order, all over one refex and undo manager.
class CRynSectionArray {
public:
    CRynSectionArray(CRynSectionRefex* refex, CRynUndoManager* undo);
    virtual ~CRynSectionArray();
    CRynSectionArray(const CRynSectionArray&) = delete;
    CRynSectionArray& operator=(const CRynSectionArray&) = delete;

    int GetCount() const { return static_cast<int>(m_sections.size()); }
    // An index outside the list is an internal fault and answers null.
    CRynSection* GetAt(int index) const;
    int FindIndex(uint16_t sectionId) const;
    CRynSection* FindSection(uint16_t sectionId) const;
    CRynSection* AddNew();
    void RemoveAll();
    void CopyFrom(const CRynSectionArray& other);
    void TakeFrom(CRynSectionArray& other);
    void Rebuild(const CRynSongSettings& settings);
    // A bar count of None applies the settings to the present content.
    void RefreshSection(int index, const CRynSongSettings& settings, int32_t barCount,
        const std::vector<uint16_t>* extra);
    void RefreshAll(const CRynSongSettings& settings);
    void GetSongStatistics(RynAdjustStats& stats, uint16_t operation, uint16_t partId) const;
    // A new song's section with one chord and one scale, and a marker after the pickup bars.
    void BuildSimpleSection(int index, const CRynSongSettings& settings, const RynLayoutRecord& layout, uint32_t chord,
        uint32_t scale, const std::vector<uint16_t>* extra);
    // A style's fragments laid out in one section: per meter and substyle a Main, its Fill Ins,
    // an Intro and an Ending, each a marked block of joined cells.
    void BuildStyleLayout(int index, const CRynSongSettings& settings, const RynLayoutRecord& layout);

    // The song file's section chunks: "%08lX" of (section id << 16 | part id), the bar array first.
    void WriteChunks(int index, CKepArchive& archive) const;
    // Reads one set-up section's chunks from the chunk index on; false with the load problem
    // recorded (801, 803).
    bool ReadChunks(int index, const CKepArchive& archive, int& chunk, CKepValueMap& tally, int32_t low, int32_t high);

private:
    // Section i for the array's own operations (internal check 107 outside the list).
    CRynSection* SectionAt(int index) const;

    CRynSectionRefex* m_refex;
    CRynUndoManager* m_undo;
    std::vector<std::unique_ptr<CRynSection>> m_sections;
};

// The chunk name of a section's track (part id 0 for the bar array).
std::string RynSectionChunkName(uint16_t sectionId, uint16_t partId);
