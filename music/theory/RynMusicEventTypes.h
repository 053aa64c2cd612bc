#pragma once
#include <cstdint>
#include <vector>

// The music-event family (0x20): performance events between the segments and MIDI.
// Bits 8-15 of a kind give its MIDI class, bits 0-7 the controller, meta type or variant.
inline constexpr uint32_t RYN_MUSIC_SONG_POS = 0x20030100;
inline constexpr uint32_t RYN_MUSIC_MASTER_VOLUME = 0x20020103;
inline constexpr uint32_t RYN_MUSIC_TEMPO = 0x20020104;
inline constexpr uint32_t RYN_MUSIC_TIME_SIG = 0x20010200;
inline constexpr uint32_t RYN_MUSIC_SUSTAIN_MODE = 0x20010201;
inline constexpr uint32_t RYN_MUSIC_CHANGE_MODE = 0x20010202;
inline constexpr uint32_t RYN_MUSIC_KEY_SIG = 0x20010203;
inline constexpr uint32_t RYN_MUSIC_REPEAT_MODE = 0x20010204;
inline constexpr uint32_t RYN_MUSIC_NOTE = 0x20120900;
inline constexpr uint32_t RYN_MUSIC_KEY_PRESSURE = 0x20020A00;
inline constexpr uint32_t RYN_MUSIC_VOICE_BANK = 0x20010B00;
inline constexpr uint32_t RYN_MUSIC_MOD_WHEEL = 0x20010B01;
inline constexpr uint32_t RYN_MUSIC_PORTA_TIME = 0x20010B05;
inline constexpr uint32_t RYN_MUSIC_CHAN_VOLUME = 0x20010B07;
inline constexpr uint32_t RYN_MUSIC_BALANCE = 0x20010B08;
inline constexpr uint32_t RYN_MUSIC_PAN = 0x20010B0A;
inline constexpr uint32_t RYN_MUSIC_EXPRESSION = 0x20010B0B;
inline constexpr uint32_t RYN_MUSIC_SUSTAIN = 0x20010B40;
inline constexpr uint32_t RYN_MUSIC_PORTAMENTO = 0x20010B41;
inline constexpr uint32_t RYN_MUSIC_SOSTENUTO = 0x20010B42;
inline constexpr uint32_t RYN_MUSIC_SOFT_PEDAL = 0x20010B43;
inline constexpr uint32_t RYN_MUSIC_REVERB = 0x20010B5B;
inline constexpr uint32_t RYN_MUSIC_CHORUS = 0x20010B5D;
inline constexpr uint32_t RYN_MUSIC_RPN = 0x20020B64;
inline constexpr uint32_t RYN_MUSIC_ALL_CTLR_OFF = 0x20000B79;
inline constexpr uint32_t RYN_MUSIC_ALL_NOTE_OFF = 0x20000B7B;
inline constexpr uint32_t RYN_MUSIC_VOICE = 0x20010C00;
inline constexpr uint32_t RYN_MUSIC_CHAN_PRESSURE = 0x20010D00;
inline constexpr uint32_t RYN_MUSIC_BEND_LIMITS = 0x20020301;
inline constexpr uint32_t RYN_MUSIC_PITCH_BEND = 0x20010E00;
inline constexpr uint32_t RYN_MUSIC_COMMENT = 0x20800F01;
inline constexpr uint32_t RYN_MUSIC_COPYRIGHT = 0x20800F02;
inline constexpr uint32_t RYN_MUSIC_TRACK_NAME = 0x20800F03;
inline constexpr uint32_t RYN_MUSIC_LYRIC = 0x20900F05;
inline constexpr uint32_t RYN_MUSIC_MARKER = 0x20800F06;
// Built but not registered: the end of a count-in inside a playback stream.
inline constexpr uint32_t RYN_MUSIC_END_COUNT = 0x20000101;
// A stream-control kind no builder makes; the writer still knows its stream message.
inline constexpr uint32_t RYN_MUSIC_STREAM_CONTROL = 0x20010102;

inline constexpr int RYN_MUSIC_KIND_COUNT = 35;

struct RynMusicKindRow {
    uint32_t kind;
    const char* label; // null for a kind without a dump label
    int nameIndex; // item of "Music Event|Voice Bank|Voice|Reverb|Chorus|Auto Sustain|..."
};

const RynMusicKindRow* RynMusicKindTable();
const RynMusicKindRow* RynFindMusicKind(uint32_t kind);
bool RynIsMusicEventType(uint32_t kind);
int RynListMusicEventTypes(std::vector<uint32_t>* kinds, bool withNotes);
// The display name of a table kind; empty for any other kind.
const char* RynMusicKindName(uint32_t kind);

// Registers the music kinds, then the MIDI kinds, which end the start-up registration.
void RynRegisterMusicEventTypes();

// Whether the part of a note before (or after) a split tick is worth keeping.
bool RynIsSplitPartSignificant(int32_t start, int32_t length, int32_t split, int32_t unit, bool before);
