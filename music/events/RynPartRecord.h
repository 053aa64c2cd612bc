#pragma once
#include <cstdint>
#include <string>

#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"

// State flags of a part.
inline constexpr uint16_t RYN_PART_MUTED = 0x8000;
inline constexpr uint16_t RYN_PART_SOLOED = 0x4000;

// Link flags. The link-1 group goes with the first link: bit 15 takes the range setting from
// the linked part, bit 11 follows the linked harmony part. The link-2 group goes with the
// second link and is read by the performance compiler.
inline constexpr uint16_t RYN_LINK_RANGE = 0x8000;
inline constexpr uint16_t RYN_LINK_HARMONY = 0x0800;
inline constexpr uint16_t RYN_LINK1_GROUP = 0x8800;
inline constexpr uint16_t RYN_LINK2_GROUP = 0x0088;

inline constexpr uint8_t kRynNoChannel = 128;
inline constexpr uint8_t kRynNoStylePart = 128;

// The part kind of a track id (part kind << 8 | index within the kind).
constexpr int32_t RynTrackKind(uint16_t trackId) { return trackId >> 8; }

// One part (track) of a song. Copies copy every field.
struct RynPartRecord {
    uint16_t trackId = 0;
    std::string name;
    std::string shortName;
    uint8_t channel = 0; // 0-15, or kRynNoChannel
    uint16_t stateFlags = 0;
    uint16_t firstLink = 0;
    uint16_t secondLink = 0;
    uint16_t linkFlags = 0;
    std::string styleName;
    uint8_t stylePart = 0; // 8-15, or kRynNoStylePart
    // A settings record of the part kind (voicing, note range, drum kit, lyric layout) or the null kind.
    CKepEventKernel rangeSetting;
    // The music events the part starts with.
    CKepEventState controllerState {false};
};

// What the song document needs to set up one part.
struct RynPartContext {
    RynPartRecord* part = nullptr;
    void* owner = nullptr; // set by the song document
    // For a chord part that another part follows: that part's set-up events.
    const CKepEventState* followerState = nullptr;
    const CKepEventKernel* linkedRange = nullptr;
    uint16_t values[3] = {0, 0, 0};
    CKepEventKernel record;
    CKepEventState state {false};
};
