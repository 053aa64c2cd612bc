#pragma once
#include <cstdint>
#include <string>

// Part kinds, as part records and segment-event families number them (family = 0x30 + kind).
enum RynPartKind : int32_t {
    RYN_PART_CONTROL = 0,
    RYN_PART_CHORD = 1,
    RYN_PART_RHYTHM = 2,
    RYN_PART_SCALE = 3,
    RYN_PART_MELODY = 4,
    RYN_PART_DRUM = 5,
    RYN_PART_LYRIC = 6,
};
inline constexpr int32_t kRynPartKindCount = 7;

// Capability bits of a part kind's trait set.
inline constexpr uint32_t RYN_TRAIT_AUTOSTYLE = 0x80000000;
inline constexpr uint32_t RYN_TRAIT_REPEAT = 0x40000000;
inline constexpr uint32_t RYN_TRAIT_HARMONY = 0x20000000;
inline constexpr uint32_t RYN_TRAIT_REPEATS_NEW_CELLS = 0x04000000;
inline constexpr uint32_t RYN_TRAIT_STARTS_AS_ONE_CELL = 0x02000000;
inline constexpr uint32_t RYN_TRAIT_EVENTS = 0x00800000;
inline constexpr uint32_t RYN_TRAIT_SOUND = 0x00400000;
inline constexpr uint32_t RYN_TRAIT_NOTES = 0x00200000;
inline constexpr uint32_t RYN_TRAIT_VERTICAL_ZOOM = 0x00080000;
inline constexpr uint32_t RYN_TRAIT_TRANSPOSABLE = 0x00040000;

// The trait set of a part kind; 0 for kinds past the lyric kind.
uint32_t GetKindTraits(int32_t partKind);

// Each answers 0 or 1 for a trait set.
int KindHasAutostyle(uint32_t traits);
int KindHasRepeat(uint32_t traits);
int KindIsHarmony(uint32_t traits);
int KindRepeatsNewCells(uint32_t traits);
int KindStartsAsOneCell(uint32_t traits);
int KindHasEvents(uint32_t traits);
int KindHasSound(uint32_t traits);
int KindHasNotes(uint32_t traits);
int KindHasVerticalZoom(uint32_t traits);

// "Control", "Chord", ... "Lyrics"; empty for a kind past the list.
std::string GetPartKindName(int32_t partKind);
