#pragma once
#include <cstdint>

class CKepEventKernel;

// The raw-MIDI family of event kinds (family byte 0x10): channel, system, meta and
// system-exclusive messages. The table says which kinds may be sent to an output and
// which belong in MIDI files.
struct KepMidiKindRow {
    uint32_t kind;
    uint8_t channel;
    uint8_t data;
    uint8_t meta;
    uint8_t stream;
    uint8_t file;
    int32_t orderKey;
    int32_t nameIndex;
};

inline constexpr int KEP_MIDI_KIND_COUNT = 37;

// Kind codes of the family that the program builds or tests by name.
inline constexpr uint32_t KEP_MIDI_NULL = 0x10000000;
inline constexpr uint32_t KEP_MIDI_NOTE_OFF = 0x10030080;
inline constexpr uint32_t KEP_MIDI_NOTE_ON = 0x10030090;
inline constexpr uint32_t KEP_MIDI_KEY_PRESSURE = 0x100300A0;
inline constexpr uint32_t KEP_MIDI_CONTROLLER = 0x100300B0;
inline constexpr uint32_t KEP_MIDI_PROGRAM = 0x100200C0;
inline constexpr uint32_t KEP_MIDI_CHANNEL_PRESSURE = 0x100200D0;
inline constexpr uint32_t KEP_MIDI_PITCH_BEND = 0x100300E0;
inline constexpr uint32_t KEP_MIDI_SYSEX = 0x108000F0;
inline constexpr uint32_t KEP_MIDI_META = 0x1080FF00;  // plus the meta type
inline constexpr uint32_t KEP_MIDI_META_PORT = 0x1080FF21;
inline constexpr uint32_t KEP_MIDI_META_END_OF_TRACK = 0x1080FF2F;
inline constexpr uint32_t KEP_MIDI_META_TEMPO = 0x1080FF51;
inline constexpr uint32_t KEP_MIDI_META_OTHER = 0x1081FF80;

// The 37 rows in table order.
const KepMidiKindRow* KepMidiKindTable();
// The row of a kind, null when the kind is not a MIDI kind.
const KepMidiKindRow* KepFindMidiKind(uint32_t kind);

bool KepIsMidiKind(uint32_t kind);
bool KepIsChannelKind(uint32_t kind);
bool KepIsDataKind(uint32_t kind);
bool KepIsMetaKind(uint32_t kind);
bool KepIsStreamKind(uint32_t kind);
bool KepIsFileKind(uint32_t kind);
// Some row has these low 16 bits.
bool KepIsMidiStatus(uint16_t status);

// Registers every MIDI kind with its order key, then shares the finished kind map:
// the last registration step at start-up.
void KepRegisterMidiKinds();

// Microseconds per quarter note of a tempo meta record; 500000 unless it holds exactly
// three data bytes.
uint32_t KepGetTempo(const CKepEventKernel* record);
// The first up to four data bytes of a system-exclusive record, most significant first;
// 0 for a null record or another kind.
uint32_t KepGetSysExHeader(const CKepEventKernel* record);
