#include "framework/foundation/KepMidiKinds.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventKindMap.h"

namespace {
constexpr uint16_t kFileId = 1068;

// {kind, channel, data, meta, stream, file, order key, name index}
constexpr KepMidiKindRow kRows[KEP_MIDI_KIND_COUNT] = {
    {0x10000000, 0, 0, 0, 1, 0, 0, 0},  // null event
    {0x10030080, 1, 0, 0, 1, 1, 0, 0},  // note off
    {0x10030090, 1, 0, 0, 1, 1, 0, 0},  // note on
    {0x100300A0, 1, 0, 0, 1, 1, 0, 0},  // polyphonic key pressure
    {0x100300B0, 1, 0, 0, 1, 1, 0, 0},  // control change
    {0x100200C0, 1, 0, 0, 1, 1, 0, 0},  // program change
    {0x100200D0, 1, 0, 0, 1, 1, 0, 0},  // channel pressure
    {0x100300E0, 1, 0, 0, 1, 1, 0, 0},  // pitch bend
    {0x108000F0, 0, 1, 0, 1, 1, 0, 0},  // system exclusive
    {0x100100F1, 0, 0, 0, 1, 0, 0, 0},  // time-code quarter frame
    {0x100200F2, 0, 0, 0, 1, 0, 0, 0},  // song position
    {0x100100F3, 0, 0, 0, 1, 0, 0, 0},  // song select
    {0x100000F6, 0, 0, 0, 1, 0, 0, 0},  // tune request
    {0x100000F8, 0, 0, 0, 1, 0, 0, 0},  // timing clock
    {0x100000F9, 0, 0, 0, 1, 0, 0, 0},  // status F9
    {0x100000FA, 0, 0, 0, 1, 0, 0, 0},  // start
    {0x100000FB, 0, 0, 0, 1, 0, 0, 0},  // continue
    {0x100000FC, 0, 0, 0, 1, 0, 0, 0},  // stop
    {0x100000FE, 0, 0, 0, 1, 0, 0, 0},  // active sensing
    {0x100000FF, 0, 0, 0, 1, 0, 0, 0},  // system reset
    {0x1080FF00, 0, 1, 1, 0, 1, 0, 0},  // sequence number
    {0x1080FF01, 0, 1, 1, 0, 1, 0, 0},  // text
    {0x1080FF02, 0, 1, 1, 0, 1, 0, 0},  // copyright notice
    {0x1080FF03, 0, 1, 1, 0, 1, 0, 0},  // track name
    {0x1080FF04, 0, 1, 1, 0, 1, 0, 0},  // instrument name
    {0x1080FF05, 0, 1, 1, 0, 1, 0, 0},  // lyric
    {0x1080FF06, 0, 1, 1, 0, 1, 0, 0},  // marker
    {0x1080FF07, 0, 1, 1, 0, 1, 0, 0},  // cue point
    {0x1080FF20, 0, 1, 1, 0, 1, 0, 0},  // channel prefix
    {0x1080FF21, 0, 1, 1, 0, 1, 0, 0},  // port
    {0x1080FF2F, 0, 1, 1, 0, 1, 0, 0},  // end of track
    {0x1080FF51, 0, 1, 1, 1, 1, 0, 0},  // tempo: the only meta event that reaches a stream
    {0x1080FF54, 0, 1, 1, 0, 1, 0, 0},  // SMPTE offset
    {0x1080FF58, 0, 1, 1, 0, 1, 0, 0},  // time signature
    {0x1080FF59, 0, 1, 1, 0, 1, 0, 0},  // key signature
    {0x1080FF7F, 0, 1, 1, 0, 1, 0, 0},  // sequencer specific
    {0x1081FF80, 0, 1, 1, 0, 1, 0, 0},  // any other meta event, its type as value 0
};
// Every streamed, merged and encoded event asks for its row, so the row is found by direct
// indexing: the low byte of a kind, in one half of the table for channel and system kinds
// (middle byte 00) and in the other for meta kinds (middle byte FF); the full kind is then
// checked.
constexpr int kSlots = 512;
constexpr int SlotOf(uint32_t kind)
{
    const uint32_t middle = (kind >> 8) & 0xFFu;
    if (middle == 0)
        return int(kind & 0xFFu);
    return middle == 0xFF ? 256 + int(kind & 0xFFu) : -1;
}

struct KindIndex {
    int8_t row[kSlots];
    bool collision = false;
};

constexpr KindIndex MakeKindIndex()
{
    KindIndex index {};
    for (int8_t& r : index.row)
        r = -1;
    for (int i = 0; i < KEP_MIDI_KIND_COUNT; ++i) {
        const int slot = SlotOf(kRows[i].kind);
        if (slot < 0 || index.row[slot] >= 0)
            index.collision = true;
        else
            index.row[slot] = int8_t(i);
    }
    return index;
}

constexpr KindIndex kKindIndex = MakeKindIndex();
static_assert(!kKindIndex.collision, "two MIDI kinds share a slot");
} // namespace

const KepMidiKindRow* KepMidiKindTable()
{
    CVrxTraceScope trace(kFileId, 12);
    return kRows;
}

const KepMidiKindRow* KepFindMidiKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 1);
    const int slot = SlotOf(kind);
    if (slot < 0)
        return nullptr;
    const int row = kKindIndex.row[slot];
    return row >= 0 && kRows[row].kind == kind ? &kRows[row] : nullptr;
}

bool KepIsMidiKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 2);
    return KepFindMidiKind(kind) != nullptr;
}

bool KepIsChannelKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepMidiKindRow* row = KepFindMidiKind(kind);
    return row != nullptr && row->channel != 0;
}

bool KepIsDataKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 4);
    const KepMidiKindRow* row = KepFindMidiKind(kind);
    return row != nullptr && row->data != 0;
}

bool KepIsMetaKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 5);
    const KepMidiKindRow* row = KepFindMidiKind(kind);
    return row != nullptr && row->meta != 0;
}

bool KepIsStreamKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 6);
    const KepMidiKindRow* row = KepFindMidiKind(kind);
    return row != nullptr && row->stream != 0;
}

bool KepIsFileKind(uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 7);
    const KepMidiKindRow* row = KepFindMidiKind(kind);
    return row != nullptr && row->file != 0;
}

bool KepIsMidiStatus(uint16_t status)
{
    CVrxTraceScope trace(kFileId, 8);
    for (const KepMidiKindRow& row : kRows)
        if ((row.kind & 0xFFFF) == status)
            return true;
    return false;
}

void KepRegisterMidiKinds()
{
    CVrxTraceScope trace(kFileId, 9);
    for (const KepMidiKindRow& row : kRows)
        KepRegisterEventKind(row.kind, row.orderKey);
    KepShareEventKindMap();
}

uint32_t KepGetTempo(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 10);
    if (record == nullptr || record->GetType() != KEP_MIDI_META_TEMPO) {
        AssertFail(237);
        return 500000;
    }
    if (record->GetDataSize() != 3)
        return 500000;
    const uint8_t* bytes = record->GetData();
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | bytes[2];
}

uint32_t KepGetSysExHeader(const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 11);
    if (record == nullptr || record->GetType() != KEP_MIDI_SYSEX)
        return 0;
    uint32_t header = 0;
    const int count = record->GetDataSize();
    const uint8_t* bytes = record->GetData();
    for (int i = 0; i < 4; ++i)
        header = header << 8 | (i < count ? bytes[i] : 0u);
    return header;
}
