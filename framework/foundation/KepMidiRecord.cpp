/*
 * Turns one event record into the 32-bit words of an output stream and appends them to the
 * caller's vector. The kind decides the form: a single word for short messages, the null event and
 * tempo, or a length word followed by packed bytes for system-exclusive data. Each refusal comes
 * before the first append, so the vector is unchanged when the answer is false.
 */
#include "framework/foundation/KepMidiRecord.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiKinds.h"

namespace {
constexpr uint16_t kFileId = 1141;

// Packs the status in the low byte and the data bytes above it. Note on, channel 2, note 60,
// velocity 100 gives 0x643C92. System kinds have no channel, so their data starts at value 0
// instead of value 1.
uint32_t ShortWord(const CKepEventKernel& record)
{
    CVrxTraceScope trace(kFileId, 2);
    const uint32_t type = record.GetType();
    const int count = KepEventParamCount(type);
    uint32_t word = type & 0xFF;
    if (KepIsChannelKind(type)) {
        word |= record.GetByte(0);
        word |= uint32_t(record.GetByte(1)) << 8;
        if (count == 3)
            word |= uint32_t(record.GetByte(2)) << 16;
    } else {
        if (count >= 1)
            word |= uint32_t(record.GetByte(0)) << 8;
        if (count >= 2)
            word |= uint32_t(record.GetByte(1)) << 16;
    }
    return word;
}

void AppendLong(const CKepEventKernel& record, std::vector<uint32_t>& words)
{
    CVrxTraceScope trace(kFileId, 3);
    // F0 and the data bytes, which end with F7.
    const int length = record.GetDataSize() + 1;
    const uint8_t* data = record.GetData();
    // The length counts bytes including F0 but not the padding of the last word.
    words.push_back(KEP_RECORD_LONG | uint32_t(length));
    uint32_t word = 0xF0;
    for (int i = 1; i < length; ++i) {
        // A full word is pushed when the next byte needs room, so the push after the loop always
        // has one to four bytes left to write. Data 7E 7F 09 01 F7 gives length 6 and the words
        // 0x097F7EF0 and 0x0000F701.
        if (i % 4 == 0) {
            words.push_back(word);
            word = 0;
        }
        word |= uint32_t(data[i - 1]) << (8 * (i % 4));
    }
    words.push_back(word);
}
} // namespace

bool KepEncodeMidiRecord(const CKepEventKernel* record, std::vector<uint32_t>& words)
{
    CVrxTraceScope trace(kFileId, 1);
    if (record == nullptr || !KepIsStreamKind(record->GetType())) {
        AssertFail(1);
        return false;
    }
    const uint32_t type = record->GetType();
    if (!KepEventHasData(type)) {
        if ((type & 0xFFFF) > 0xFF) {
            AssertFail(2);
            return false;
        }
        // The null event has no status byte to send, so it gets a record code of its own.
        words.push_back(type == KEP_MIDI_NULL ? KEP_RECORD_NOP : KEP_RECORD_SHORT | ShortWord(*record));
        return true;
    }
    if (type == KEP_MIDI_META_TEMPO) {
        // The size is checked before three bytes are read. KepGetTempo falls back to 500000 in
        // this case, but here the record is refused.
        if (record->GetDataSize() != 3) {
            AssertFail(3);
            return false;
        }
        const uint8_t* b = record->GetData();
        words.push_back(KEP_RECORD_TEMPO | uint32_t(b[0]) << 16 | uint32_t(b[1]) << 8 | b[2]);
        return true;
    }
    if (type == KEP_MIDI_SYSEX) {
        AppendLong(*record, words);
        return true;
    }
    // The table's two stream kinds with data are handled above; a further one needs its own
    // branch.
    AssertFail(4);
    return false;
}
