#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Row types and flags of the property grid.
inline constexpr uint32_t KEP_ROW_LABEL = 0;
inline constexpr uint32_t KEP_ROW_HEADING = 1;
inline constexpr uint32_t KEP_ROW_INTEGER = 2;
inline constexpr uint32_t KEP_ROW_UNITS = 3;
inline constexpr uint32_t KEP_ROW_LIST = 4;
inline constexpr uint32_t KEP_ROW_FORMATTED = 5;
inline constexpr uint32_t KEP_ROW_TEXT = 6;
inline constexpr uint32_t KEP_ROW_SWITCH = 7;
inline constexpr uint32_t KEP_ROWF_OWNERDRAW = 0x8000;
inline constexpr uint32_t KEP_ROWF_SIGNS = 0x0800;
inline constexpr uint32_t KEP_ROWF_POINT = 0x0400;
inline constexpr uint32_t KEP_ROWF_I = 0x0200;
inline constexpr uint32_t KEP_ROWF_NOSPACE = 0x0080;
inline constexpr uint32_t KEP_ROWF_NOMINUS = 0x0040;

// The definition of one row of the property grid, filled by every dialog and page that
// shows one. Texts are Windows-1252; the lists are the owner's and must outlive the grid.
struct CKepPropRow {
    int32_t id = 0;
    uint32_t type = 0;
    std::string name;
    std::string prefix;
    std::string suffix;
    std::string noValueText;
    int32_t minimum = 0;
    int32_t maximum = 0;
    uint32_t flags = 0;
    int32_t parameter = 0;
    const std::vector<int32_t>* values = nullptr;
    const std::vector<std::string>* texts = nullptr;
    bool enabled = true;

    // Everything back to its start except the no-value text.
    void Clear();
    uint16_t Type() const { return static_cast<uint16_t>(type & 0xFFFF); }
    uint16_t Flags() const { return static_cast<uint16_t>(flags & 0xFFFF); }
};
