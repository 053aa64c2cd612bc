#pragma once
#include <cstdint>
#include <string>

class CRynSongSettings;
class CRynStaffSettings;
class CRynStyleManager;
struct RynPartRecord;

// The questions the song layer asks the style library, which lies above it. The library
// installs its answers when a style manager is made; until then every style is missing.
struct RynStyleLookup {
    // The style's part for a style part number and part kind, null when style or part is missing.
    const RynPartRecord* (*findStylePart)(CRynStyleManager* manager, const std::string& name, uint8_t slot,
                                          int32_t kind) = nullptr;
    const CRynSongSettings* (*getSongSettings)(CRynStyleManager* manager, const std::string& name) = nullptr;
    const CRynStaffSettings* (*getStaffSettings)(CRynStyleManager* manager, const std::string& name) = nullptr;
    // The user chose the style: one that failed is read, and its problem told, again.
    void (*forgetProblem)(CRynStyleManager* manager, const std::string& name) = nullptr;
    // The style swings by the song's tempo: its cells change with the tempo.
    bool (*followsTempo)(CRynStyleManager* manager, const std::string& name) = nullptr;
};

// Null puts back the answers of an empty library.
void RynSetStyleLookup(const RynStyleLookup* lookup);
const RynPartRecord* RynFindStylePart(CRynStyleManager* manager, const std::string& name, uint8_t slot, int32_t kind);
const CRynSongSettings* RynGetStyleSongSettings(CRynStyleManager* manager, const std::string& name);
const CRynStaffSettings* RynGetStyleStaffSettings(CRynStyleManager* manager, const std::string& name);
bool RynStyleFollowsTempo(CRynStyleManager* manager, const std::string& name);
void RynForgetStyleProblem(CRynStyleManager* manager, const std::string& name);
