#pragma once
#include <cstdint>

class CKepEventKernel;

// The vocabulary of segment events: kind codes of the families 0x30-0x36 (0x30 + part
// kind), the attribute bits through which editors and renderers reach a kind's values
// without knowing its layout, and the kind table that start-up registers.

// Registered kinds, in table order.
inline constexpr uint32_t RYN_SEG_TIME_SIG = 0x30010001;
inline constexpr uint32_t RYN_SEG_TEMPO_CHANGE = 0x30030002;
inline constexpr uint32_t RYN_SEG_VOLUME_CHANGE = 0x30030003;
inline constexpr uint32_t RYN_SEG_SECTION_MARKER = 0x30830004;
inline constexpr uint32_t RYN_SEG_NOTE_RANGE = 0x34020000;
inline constexpr uint32_t RYN_SEG_NOTE = 0x34120001;
inline constexpr uint32_t RYN_SEG_NOTE_ROLL = 0x34240002;
inline constexpr uint32_t RYN_SEG_DYNAMIC_NOTE = 0x34140003;
inline constexpr uint32_t RYN_SEG_SLIDE_NOTE = 0x34140004;
inline constexpr uint32_t RYN_SEG_VIBRATO_NOTE = 0x34140005;
inline constexpr uint32_t RYN_SEG_BEND_NOTE = 0x34940006;
inline constexpr uint32_t RYN_SEG_SUSTAIN_NOTE = 0x34130007;
inline constexpr uint32_t RYN_SEG_CHORD_HIT = 0x32150001;
inline constexpr uint32_t RYN_SEG_STRUM_CHORD = 0x32250002;
inline constexpr uint32_t RYN_SEG_SLIDE_CHORD = 0x32170003;
inline constexpr uint32_t RYN_SEG_VIBRATO_CHORD = 0x32170004;
inline constexpr uint32_t RYN_SEG_BEND_CHORD = 0x32970005;
inline constexpr uint32_t RYN_SEG_HUMAN_CHORD = 0x32250006;
inline constexpr uint32_t RYN_SEG_SUSTAIN_CHORD = 0x32160007;
inline constexpr uint32_t RYN_SEG_DRUM_KIT = 0x35800000;
inline constexpr uint32_t RYN_SEG_DRUM_BEAT = 0x35120001;
inline constexpr uint32_t RYN_SEG_DRUM_ROLL = 0x35240002;
inline constexpr uint32_t RYN_SEG_CHORD_RANGE = 0x31050000;
inline constexpr uint32_t RYN_SEG_CHORD = 0x31830001;
inline constexpr uint32_t RYN_SEG_SCALE = 0x33020001;
inline constexpr uint32_t RYN_SEG_LYRIC_LAYOUT = 0x36080000;
inline constexpr uint32_t RYN_SEG_TEXT = 0x36900001;
inline constexpr int kRynSegmentKindCount = 27;

// Defaults of the segment tools (not registered; kept by the segment tool settings).
inline constexpr uint32_t RYN_SEG_TOOL_DEFAULTS = 0x300C0000;

// Kinds written by older files, accepted only by CRynSegmentEvent::Upgrade.
inline constexpr uint32_t RYN_SEG_OLD_TEMPO_CHANGE = 0x30020002;
inline constexpr uint32_t RYN_SEG_OLD_VOLUME_CHANGE = 0x30020003;
inline constexpr uint32_t RYN_SEG_OLD_TOOL_DEFAULTS = 0x300B0000;
inline constexpr uint32_t RYN_SEG_OLD_SECTION_MARKER = 0x30820004;
inline constexpr uint32_t RYN_SEG_OLD_LYRIC_LAYOUT = 0x36020000;

// Attribute bits. Bits 4-27 name values, bits 2-3 data bytes; Location and Type name the
// tick and kind as editor columns and are carried by no kind.
inline constexpr uint32_t RYN_ATTR_LOCATION = 0x80000000;
inline constexpr uint32_t RYN_ATTR_TYPE = 0x40000000;
inline constexpr uint32_t RYN_ATTR_PITCH = 0x08000000; // Note or Drum
inline constexpr uint32_t RYN_ATTR_HIGH_TONE = 0x04000000;
inline constexpr uint32_t RYN_ATTR_LOW_TONE = 0x02000000;
inline constexpr uint32_t RYN_ATTR_DURATION = 0x00800000;
inline constexpr uint32_t RYN_ATTR_TIMING = 0x00400000;
inline constexpr uint32_t RYN_ATTR_VELOCITY = 0x00200000;
inline constexpr uint32_t RYN_ATTR_ROLL_DYNAMIC = 0x00100000;
inline constexpr uint32_t RYN_ATTR_EQUALIZE = 0x00080000;
inline constexpr uint32_t RYN_ATTR_EQ_DEPTH = 0x00040000;
inline constexpr uint32_t RYN_ATTR_DYNAMIC = 0x00020000;
inline constexpr uint32_t RYN_ATTR_DYN_DEPTH = 0x00010000;
inline constexpr uint32_t RYN_ATTR_INTERVAL = 0x00008000;
inline constexpr uint32_t RYN_ATTR_SLIDE_RATE = 0x00004000;
inline constexpr uint32_t RYN_ATTR_BEND_LIMIT = 0x00002000;
inline constexpr uint32_t RYN_ATTR_PRECISION = 0x00001000;
inline constexpr uint32_t RYN_ATTR_SUSTAIN = 0x00000800;
inline constexpr uint32_t RYN_ATTR_TEXT = 0x00000008;
inline constexpr uint32_t RYN_ATTR_BEND_CURVE = 0x00000004;

// The attributes that the tool defaults record carries.
inline constexpr uint32_t RYN_TOOL_DEFAULT_ATTRIBUTES = 0x007FF800;
// Bend-curve points are kept between these counts.
inline constexpr int32_t kRynMinBendPoints = 3;
inline constexpr int32_t kRynMaxBendPoints = 48;

// Registers the kind table once at start-up, then starts the music-event registration.
void RegisterSegmentEventKinds();
// The kinds are process-wide: whoever needs them first registers them, the others find them there.
void RegisterSegmentEventKindsOnce();
bool IsSegmentEventKind(uint32_t kind);
// The kind's attribute mask; 0x007FF800 for the tool defaults kind, 0 for others.
uint32_t GetKindAttributes(uint32_t kind);
// The value position of an attribute in a kind, KEP_NONE when the kind lacks it.
int32_t GetAttributeSlot(uint32_t kind, uint32_t bit);
bool KindHasToneRange(uint32_t kind);
// The record's value at the attribute's position: an int position as an int, any other
// as an unsigned 32-bit word; 0 for a null record or a kind without the attribute.
int32_t GetKernelAttribute(const CKepEventKernel* kernel, uint32_t bit);
// The string id and index within it of a kind's name; false for a kind without a name.
bool GetKindNameRef(uint32_t kind, uint32_t& stringId, uint32_t& index);
