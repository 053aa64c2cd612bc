#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRynSectionArray;

// How one cell of the Verify Style grid reads.
enum class RynVerifyTone { Grey, Missing, NoHarmony, Complete };
struct RynVerifyCell {
    std::string text;
    RynVerifyTone tone = RynVerifyTone::Grey;
    bool bold = false;
};

// How complete a style is: per fragment (row) and time signature (column) the fragment's
// length in bars and whether its parts have notes and its harmony track has chords or scales.
class CRynStyleVerifyGrid {
public:
    static constexpr uint32_t kAllNotes = 1u << 26;
    static constexpr uint32_t kSomeNotes = 1u << 27;
    static constexpr uint32_t kAllHarmony = 1u << 30;
    static constexpr uint32_t kSomeHarmony = 1u << 31;

    void Build(const CRynSectionArray& sections);
    const std::vector<uint16_t>& GetRows() const { return m_rows; }
    const std::vector<uint16_t>& GetColumns() const { return m_columns; }
    uint32_t GetStatus(uint16_t code, uint16_t meter) const;
    uint16_t GetHarmonyTrack() const { return m_harmonyTrack; }
    bool NeedsHarmony() const { return m_needsHarmony; }
    // The legend's items that occur, in order: "Missing", the harmony word, "Empty", "Complete".
    std::vector<std::string> GetLegend() const;
    RynVerifyCell FormatCell(uint16_t code, uint16_t meter) const;
    static std::string RowName(uint16_t code);

private:
    std::vector<uint16_t> m_rows;
    std::vector<uint16_t> m_columns;
    std::map<uint32_t, uint32_t> m_statuses;
    uint16_t m_harmonyTrack = 0;
    bool m_needsHarmony = false;
    bool m_missing = false;
    bool m_noHarmony = false;
    bool m_empty = false;
    bool m_complete = false;
};
