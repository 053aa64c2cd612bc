/*
 * Interleaves the records of two MIDI streams into a third by their absolute times. ReadRecords
 * first walks each buffer, checks that its records are whole and turns the stored time deltas into
 * scaled absolute times. RynMergeStreams then takes the earlier head of the two lists and writes
 * deltas again.
 */
#include "music/recording/model/RynStreamMerge.h"

#include "framework/foundation/KepMidiRecord.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepMidiTrack.h"
#include "common/VrxTraceScope.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2248;
}  // namespace

namespace {

struct Record {
    int64_t time;
    size_t at; // index of the event word
    int params;
};

bool ReadRecords(const CKepMidiStream& stream, int32_t scaleTo, std::vector<Record>& records)
{
    CVrxTraceScope trace(kFileId, 1);
    const uint32_t* words = stream.GetBuffer();
    const size_t count = stream.GetBufferSize() / 4;
    const int32_t from = stream.GetTicksPerQuarter();
    int64_t time = 0;
    for (size_t pos = 0; pos < count;) {
        if (count - pos < 2)
            return false;
        time += words[pos];
        const uint32_t event = words[pos + 1];
        // A long record keeps its byte count in the low 24 bits and its data rounded up to whole
        // words: 5 bytes take (5 + 3) / 4 = 2 words.
        const int params = (event & KEP_RECORD_LONG) != 0 ? int(((event & 0xFFFFFF) + 3) / 4) : 0;
        if (count - pos - 2 < size_t(params))
            return false;
        // The running time is scaled, not each delta, so rounding does not add up: from 480 to
        // 120, four deltas of 3 end on 12 * 120 / 480 = 3 instead of 0.
        const int64_t scaled = from == scaleTo || from <= 0 ? time : time * scaleTo / from;
        records.push_back({scaled, pos + 1, params});
        pos += 2 + size_t(params);
    }
    return true;
}

} // namespace

bool RynMergeStreams(const CKepMidiStream& first, const CKepMidiStream& second, CKepMidiStream& merged)
{
    CVrxTraceScope trace(kFileId, 2);
    // The inputs are read after this reset, so merged must not be either of them.
    merged.Reset();
    if (!first.IsReady() || !second.IsReady())
        return false;
    const int32_t tpq = first.GetTicksPerQuarter();
    std::vector<Record> a, b;
    if (!ReadRecords(first, tpq, a) || !ReadRecords(second, tpq, b))
        return false;
    // An empty track gives the merged stream the first one's header and no records.
    const CKepMidiTrack none;
    const CKepEventArray* tracks[] = {&none};
    merged.Build(1, tracks, first.GetTempo(), first.GetMasterVolume(), first.GetReverb(), tpq, 0, KEP_NONE, false,
                 first.GetUserValue());
    size_t i = 0, j = 0;
    int64_t last = 0;
    while (i < a.size() || j < b.size()) {
        const bool fromFirst = j >= b.size() || (i < a.size() && a[i].time <= b[j].time);
        const Record& record = fromFirst ? a[i++] : b[j++];
        const uint32_t* words = fromFirst ? first.GetBuffer() : second.GetBuffer();
        merged.AppendRecord(uint32_t(record.time - last), words[record.at], words + record.at + 1, record.params);
        last = record.time;
    }
    return true;
}
