#include "music/events/SegmentEventKinds.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventKindMap.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"

#include <bit>
#include <iterator>

namespace {
constexpr uint16_t kFileId = 2021;

struct KindRow {
    uint32_t kind;
    int32_t orderKey;
    uint32_t nameId; // string-table list of the name, 0 without a name
    uint32_t nameIndex;
};

constexpr KindRow kKindTable[kRynSegmentKindCount] = {
    {RYN_SEG_TIME_SIG, 0, 0, 0},
    {RYN_SEG_TEMPO_CHANGE, 0, 0, 0},
    {RYN_SEG_VOLUME_CHANGE, 0, 0, 0},
    {RYN_SEG_SECTION_MARKER, 0, 0, 0},
    {RYN_SEG_NOTE_RANGE, 0, 0, 0},
    {RYN_SEG_NOTE, 0, 10295, 0},
    {RYN_SEG_NOTE_ROLL, 0, 10295, 1},
    {RYN_SEG_DYNAMIC_NOTE, 0, 10295, 2},
    {RYN_SEG_SLIDE_NOTE, 0, 10295, 3},
    {RYN_SEG_VIBRATO_NOTE, 0, 10295, 4},
    {RYN_SEG_BEND_NOTE, 0, 10295, 5},
    {RYN_SEG_SUSTAIN_NOTE, 0, 10295, 6},
    {RYN_SEG_CHORD_HIT, 0, 10286, 0},
    {RYN_SEG_STRUM_CHORD, 0, 10286, 1},
    {RYN_SEG_SLIDE_CHORD, 0, 10286, 2},
    {RYN_SEG_VIBRATO_CHORD, 0, 10286, 3},
    {RYN_SEG_BEND_CHORD, 0, 10286, 4},
    {RYN_SEG_HUMAN_CHORD, 0, 10286, 5},
    {RYN_SEG_SUSTAIN_CHORD, 0, 10286, 6},
    {RYN_SEG_DRUM_KIT, 0, 0, 0},
    {RYN_SEG_DRUM_BEAT, 0, 10288, 0},
    {RYN_SEG_DRUM_ROLL, 0, 10288, 1},
    {RYN_SEG_CHORD_RANGE, 0, 0, 0},
    {RYN_SEG_CHORD, 0, 0, 0},
    {RYN_SEG_SCALE, 0, 0, 0},
    {RYN_SEG_LYRIC_LAYOUT, 0, 0, 0},
    {RYN_SEG_TEXT, 0, 10430, 0},
};

constexpr int kMaxSlots = 12;

// The attribute at each value position of a kind (0 where a position carries none), and
// the kind's mask, which adds the data attributes.
struct AttributeLayout {
    uint32_t kind;
    uint32_t mask;
    uint32_t slots[kMaxSlots];
};

constexpr uint32_t D = RYN_ATTR_DURATION;
constexpr uint32_t T = RYN_ATTR_TIMING;
constexpr uint32_t L = RYN_ATTR_LOW_TONE;
constexpr uint32_t H = RYN_ATTR_HIGH_TONE;
constexpr uint32_t V = RYN_ATTR_VELOCITY;
constexpr uint32_t E = RYN_ATTR_EQUALIZE;
constexpr uint32_t Q = RYN_ATTR_EQ_DEPTH;
constexpr uint32_t P = RYN_ATTR_PITCH;

constexpr AttributeLayout kLayouts[] = {
    {RYN_SEG_CHORD_HIT, 0x06AC0000, {D, L, H, V, E, Q}},
    {RYN_SEG_STRUM_CHORD, 0x06EC0000, {D, T, L, H, V, E, Q}},
    {RYN_SEG_SLIDE_CHORD, 0x06ACC000, {D, L, H, V, E, Q, RYN_ATTR_INTERVAL, RYN_ATTR_SLIDE_RATE}},
    {RYN_SEG_VIBRATO_CHORD, 0x06AF0000, {D, L, H, V, E, Q, RYN_ATTR_DYNAMIC, RYN_ATTR_DYN_DEPTH}},
    {RYN_SEG_BEND_CHORD, 0x06AC3004, {D, L, H, V, E, Q, RYN_ATTR_BEND_LIMIT, RYN_ATTR_PRECISION}},
    {RYN_SEG_HUMAN_CHORD, 0x06EC0000, {D, T, L, H, V, E, Q}},
    {RYN_SEG_SUSTAIN_CHORD, 0x06AC0800, {D, L, H, V, E, Q, RYN_ATTR_SUSTAIN}},
    {RYN_SEG_NOTE, 0x08A00000, {D, P, V}},
    {RYN_SEG_NOTE_ROLL, 0x08F10000, {D, T, P, V, RYN_ATTR_ROLL_DYNAMIC, RYN_ATTR_DYN_DEPTH}},
    {RYN_SEG_DYNAMIC_NOTE, 0x08A30000, {D, P, V, RYN_ATTR_DYNAMIC, RYN_ATTR_DYN_DEPTH}},
    {RYN_SEG_SLIDE_NOTE, 0x08A0C000, {D, P, V, RYN_ATTR_INTERVAL, RYN_ATTR_SLIDE_RATE}},
    {RYN_SEG_VIBRATO_NOTE, 0x08A30000, {D, P, V, RYN_ATTR_DYNAMIC, RYN_ATTR_DYN_DEPTH}},
    {RYN_SEG_BEND_NOTE, 0x08A03004, {D, P, V, RYN_ATTR_BEND_LIMIT, RYN_ATTR_PRECISION}},
    {RYN_SEG_SUSTAIN_NOTE, 0x08A00800, {D, P, V, RYN_ATTR_SUSTAIN}},
    {RYN_SEG_DRUM_BEAT, 0x08A00000, {D, P, V}},
    {RYN_SEG_DRUM_ROLL, 0x08F10000, {D, T, P, V, RYN_ATTR_ROLL_DYNAMIC, RYN_ATTR_DYN_DEPTH}},
    {RYN_SEG_TEXT, 0x00800008, {D}},
    {RYN_SEG_TOOL_DEFAULTS, RYN_TOOL_DEFAULT_ATTRIBUTES,
        {V, RYN_ATTR_DYNAMIC, RYN_ATTR_ROLL_DYNAMIC, RYN_ATTR_DYN_DEPTH, T, E, Q, RYN_ATTR_INTERVAL,
            RYN_ATTR_SLIDE_RATE, RYN_ATTR_BEND_LIMIT, RYN_ATTR_PRECISION, RYN_ATTR_SUSTAIN}},
};

// Attribute reads run for every event a render or a style fill touches, so the layout of a
// kind and the slot of an attribute are found by direct indexing: a kind's family nibble and
// its low three bits pick a bucket whose full kind is then checked, and each layout keeps
// the slot of every attribute bit.
constexpr int kBuckets = 128;
constexpr int BucketOf(uint32_t kind) { return int(((kind >> 24) & 0x0Fu) << 3 | (kind & 0x7u)); }

struct LayoutIndex {
    int8_t bucket[kBuckets];
    int8_t slotOfBit[std::size(kLayouts)][32];
    bool collision = false;
};

constexpr LayoutIndex MakeLayoutIndex()
{
    LayoutIndex index {};
    for (int8_t& b : index.bucket)
        b = -1;
    for (size_t i = 0; i < std::size(kLayouts); ++i) {
        int8_t& b = index.bucket[BucketOf(kLayouts[i].kind)];
        if (b >= 0)
            index.collision = true;
        else
            b = int8_t(i);
        for (int8_t& s : index.slotOfBit[i])
            s = -1;
        // The first slot holding a bit wins, as a walk from slot 0 finds it.
        for (int slot = kMaxSlots - 1; slot >= 0; --slot) {
            const uint32_t bit = kLayouts[i].slots[slot];
            if (bit != 0)
                index.slotOfBit[i][std::countr_zero(bit)] = int8_t(slot);
        }
    }
    return index;
}

constexpr LayoutIndex kLayoutIndex = MakeLayoutIndex();
static_assert(!kLayoutIndex.collision, "two attribute layouts share a bucket");

const AttributeLayout* FindLayout(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 8);
    const int8_t i = kLayoutIndex.bucket[BucketOf(kind)];
    return i >= 0 && kLayouts[i].kind == kind ? &kLayouts[i] : nullptr;
}

const KindRow* FindRow(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 9);
    for (const KindRow& row : kKindTable) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

// The slot of an attribute bit in a kind's layout; the readers below call it for every
// event they touch, without a trace scope or a call of their own.
inline int32_t SlotOf(uint32_t kind, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 10);
    const AttributeLayout* layout = FindLayout(kind);
    if (layout == nullptr || bit == 0)
        return KEP_NONE;
    if ((bit & (bit - 1)) == 0) {
        const int8_t slot = kLayoutIndex.slotOfBit[layout - kLayouts][std::countr_zero(bit)];
        return slot >= 0 ? slot : KEP_NONE;
    }
    for (int32_t slot = 0; slot < kMaxSlots; ++slot) {
        if (layout->slots[slot] == bit)
            return slot;
    }
    return KEP_NONE;
}
} // namespace

void RegisterSegmentEventKinds()
{
    CVrxTraceScope trace(kFileId, 1);
    for (const KindRow& row : kKindTable)
        KepRegisterEventKind(row.kind, row.orderKey);
    RynRegisterMusicEventTypes();
}

void RegisterSegmentEventKindsOnce()
{
    CVrxTraceScope trace(kFileId, 11);
    static const bool registered = (RegisterSegmentEventKinds(), true);
    (void)registered;
}

bool IsSegmentEventKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 2);
    return FindRow(kind) != nullptr;
}

uint32_t GetKindAttributes(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 3);
    const AttributeLayout* layout = FindLayout(kind);
    return layout != nullptr ? layout->mask : 0;
}

int32_t GetAttributeSlot(uint32_t kind, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 4);
    return SlotOf(kind, bit);
}

bool KindHasToneRange(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 5);
    return IsSegmentEventKind(kind) && (GetKindAttributes(kind) & RYN_ATTR_LOW_TONE) != 0;
}

int32_t GetKernelAttribute(const CKepEventKernel* kernel, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 6);
    if (kernel == nullptr)
        return 0;
    const uint32_t kind = kernel->GetType();
    const int32_t slot = SlotOf(kind, bit);
    // A record whose values do not match its kind (never made by the builders) reads as 0.
    if (slot == KEP_NONE || slot >= KepEventValueCount(kind))
        return 0;
    if (slot < KepEventIntCount(kind))
        return kernel->GetInt(slot);
    return int32_t(kernel->GetDword(slot));
}

bool GetKindNameRef(uint32_t kind, uint32_t& stringId, uint32_t& index)
{
    CVrxTraceScope trace(kFileId, 7);
    const KindRow* row = FindRow(kind);
    if (row == nullptr || row->nameId == 0) {
        stringId = 0;
        index = 0;
        return false;
    }
    stringId = row->nameId;
    index = row->nameIndex;
    return true;
}
