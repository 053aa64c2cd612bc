/*
 * Turns a set of time-ordered event tracks into one block of 32-bit records for playback. Build
 * clears the old contents, places a cursor in each track at the start tick, lets Chase write the
 * state left by earlier events, then lets Merge interleave the rest, and sets the ready flag last.
 * These passes append through AddEvent and AddNop to the one shared word block. A record's delta
 * counts from the record before it, so the order of appending is part of the timing. GetBuffer
 * hands out the block once the ready flag is set.
 */
#include "framework/foundation/KepMidiStream.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventArray.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiRecord.h"
#include "framework/foundation/KepMidiTrack.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 1151;
constexpr int kNoCursor = -1;
constexpr int kOtherState = 16;  // the state of events without a channel
// Controllers from here up are channel mode messages (all sound off, reset all controllers,
// local control, all notes off, omni and mono/poly): commands, not values to restore.
constexpr uint8_t kFirstModeController = 120;
} // namespace

CKepMidiStream::CKepMidiStream()
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepMidiStream::~CKepMidiStream()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CKepMidiStream::Reset()
{
    CVrxTraceScope trace(kFileId, 3);
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity that
    // IsEmpty tests.
    std::vector<uint32_t>().swap(m_words);
    m_ready = false;
    m_ticksPerQuarter = 0;
    m_tempo = 0;
    m_masterVolume = 0;
    m_reverb = 0;
}

bool CKepMidiStream::IsEmpty() const
{
    CVrxTraceScope trace(kFileId, 4);
    // The flag is tested as well because a stream built from tracks without events can be ready
    // and still hold no words.
    return m_words.capacity() == 0 && !m_ready;
}

bool CKepMidiStream::IsReady() const
{
    CVrxTraceScope trace(kFileId, 5);
    return m_ready;
}

void CKepMidiStream::SetTempo(uint16_t tempo)
{
    CVrxTraceScope trace(kFileId, 6);
    m_tempo = tempo;
}

void CKepMidiStream::SetMasterVolume(uint16_t volume)
{
    CVrxTraceScope trace(kFileId, 7);
    m_masterVolume = volume;
}

int32_t CKepMidiStream::GetTicksPerQuarter() const
{
    CVrxTraceScope trace(kFileId, 8);
    return m_ticksPerQuarter;
}

uint16_t CKepMidiStream::GetTempo() const
{
    CVrxTraceScope trace(kFileId, 9);
    return m_tempo;
}

uint16_t CKepMidiStream::GetMasterVolume() const
{
    CVrxTraceScope trace(kFileId, 10);
    return m_masterVolume;
}

uint16_t CKepMidiStream::GetReverb() const
{
    CVrxTraceScope trace(kFileId, 11);
    return m_reverb;
}

uint32_t CKepMidiStream::GetUserValue() const
{
    CVrxTraceScope trace(kFileId, 12);
    return m_userValue;
}

const uint32_t* CKepMidiStream::GetBuffer() const
{
    CVrxTraceScope trace(kFileId, 13);
    if (!m_ready) {
        AssertFail(1);
        return nullptr;
    }
    // The pointer leads into the vector, so appending a record, Reset or another Build can leave
    // it dangling.
    return m_words.data();
}

uint32_t CKepMidiStream::GetBufferSize() const
{
    CVrxTraceScope trace(kFileId, 14);
    return uint32_t(m_words.size() * 4);
}

int CKepMidiStream::AppendRecord(uint32_t delta, uint32_t eventWord, const uint32_t* params, int paramCount)
{
    CVrxTraceScope trace(kFileId, 15);
    // Parameters count only with both a pointer and a positive count; otherwise the record is just
    // its delta and event word.
    if (params == nullptr || paramCount < 0)
        paramCount = 0;
    m_words.push_back(delta);
    m_words.push_back(eventWord);
    m_words.insert(m_words.end(), params, params + paramCount);
    return paramCount;
}

bool CKepMidiStream::AddEvent(uint32_t delta, const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 16);
    // The delta has to precede the event word, so it goes in before it is known whether the record
    // can be encoded. The encoder appends nothing when it fails, so taking back one word restores
    // the block.
    m_words.push_back(delta);
    if (KepEncodeMidiRecord(record, m_words))
        return true;
    m_words.pop_back();
    return false;
}

void CKepMidiStream::AddNop(uint32_t delta)
{
    CVrxTraceScope trace(kFileId, 17);
    AppendRecord(delta, KEP_RECORD_NOP, nullptr, 0);
}

void CKepMidiStream::Build(int trackCount, const CKepEventArray* const* tracks, uint16_t tempo, uint16_t masterVolume,
                           uint16_t reverb, int32_t ticksPerQuarter, int32_t start, int32_t end, bool chase,
                           uint32_t userValue)
{
    CVrxTraceScope trace(kFileId, 18);
    Reset();
    // The old contents are already gone here, so refused arguments leave an empty stream that is
    // not ready. An end equal to the start is refused too, while KEP_NONE passes as an open end.
    if (trackCount < 1 || tracks == nullptr || start < 0 || (end != KEP_NONE && end <= start)) {
        AssertFail(165);
        return;
    }
    m_ticksPerQuarter = ticksPerQuarter;
    m_tempo = tempo;
    m_masterVolume = masterVolume;
    m_reverb = reverb;

    std::vector<int> cursors(size_t(trackCount), kNoCursor);
    for (int i = 0; i < trackCount; ++i) {
        const CKepEventArray* track = tracks[i];
        if (track == nullptr || track->IsEmpty())
            continue;
        // Start 0 takes the whole track without a search. An index past the last event becomes no
        // cursor, which Merge reads as a finished track and Chase as one lying wholly before the
        // start.
        const int first = start == 0 ? 0 : track->FindTime(start);
        cursors[size_t(i)] = first < track->GetCount() ? first : kNoCursor;
    }
    // Most records are two words: reserving for them once spares regrowing a large block.
    size_t expected = 0;
    for (int i = 0; i < trackCount; ++i) {
        if (cursors[size_t(i)] == kNoCursor)
            continue;
        // Searching for end + 1 counts the events at the end tick itself; INT32_MAX is treated
        // like an open end because adding 1 would overflow. A cursor at 20 and a stop at 120
        // reserve 200 words. This is an estimate: the vector still grows for long messages and
        // chased state.
        const int stop = end == KEP_NONE || end == INT32_MAX ? tracks[i]->GetCount() : tracks[i]->FindTime(end + 1);
        expected += size_t(std::max(stop - cursors[size_t(i)], 0)) * 2;
    }
    m_words.reserve(expected);
    // Chase has to run before Merge, which moves the cursors that mark where the earlier events
    // end. Its records must also precede the first event of the range to take effect in time.
    if (chase && start > 0)
        Chase(trackCount, tracks, cursors);
    Merge(trackCount, tracks, cursors, start, end);
    m_userValue = userValue;
    m_ready = true;
}

void CKepMidiStream::BuildFromTracks(int trackCount, const CKepMidiTrack* tracks, uint16_t tempo,
                                     uint16_t masterVolume, uint16_t reverb, int32_t ticksPerQuarter, int32_t start,
                                     int32_t end, bool chase, uint32_t userValue)
{
    CVrxTraceScope trace(kFileId, 19);
    // Returning before Build keeps what the stream already holds. A negative count or a null array
    // does reach Build, as a null pointer, and resets the stream.
    if (trackCount == 0)
        return;
    std::vector<const CKepEventArray*> pointers;
    if (trackCount > 0 && tracks != nullptr) {
        pointers.reserve(size_t(trackCount));
        for (int i = 0; i < trackCount; ++i)
            pointers.push_back(&tracks[i]);
    }
    Build(trackCount, pointers.empty() ? nullptr : pointers.data(), tempo, masterVolume, reverb, ticksPerQuarter,
          start, end, chase, userValue);
}

void CKepMidiStream::Chase(int trackCount, const CKepEventArray* const* tracks, const std::vector<int>& cursors)
{
    CVrxTraceScope trace(kFileId, 20);
    // One state per channel and one for the rest: each keeps the last event before the start
    // of every kind, and of every controller number, where that one first appeared.
    std::array<std::vector<const CKepEventKernel*>, 17> states;
    std::unordered_map<uint64_t, size_t> positions;
    for (int i = 0; i < trackCount; ++i) {
        const CKepEventArray* track = tracks[i];
        if (track == nullptr)
            continue;
        const int before = cursors[size_t(i)] == kNoCursor ? track->GetCount() : cursors[size_t(i)];
        for (int e = 0; e < before; ++e) {
            const CKepEventKernel* record = track->GetEvent(e);
            const uint32_t type = record->GetType();
            // Notes are left out because repeating them would strike notes at the start tick that
            // began before it.
            if (!KepIsStreamKind(type) || type == KEP_MIDI_NOTE_ON || type == KEP_MIDI_NOTE_OFF)
                continue;
            const uint8_t controller = type == KEP_MIDI_CONTROLLER ? record->GetByte(1) : 0;
            if (controller >= kFirstModeController)
                continue;
            int state = kOtherState;
            if (KepIsChannelKind(type)) {
                // Byte 0 of a channel event is its channel and becomes an index into the 17
                // states, so a value above 16 would reach past the array.
                state = record->GetByte(0);
                if (state > kOtherState) {
                    AssertFail(2);
                    continue;
                }
            }
            std::vector<const CKepEventKernel*>& records = states[size_t(state)];
            // The type sits from bit 16 up, the state in bits 8-15 and the controller number in
            // bits 0-7: controller 7 on channel 2 has 0x0207 as its low half. Other kinds put 0
            // there and so keep one entry per state.
            const uint64_t key = uint64_t(type) << 16 | uint64_t(state) << 8 | controller;
            // A later event takes over the slot of the one it replaces. Volume 100, pan 64, volume
            // 80 in one channel is therefore sent as volume 80, pan 64.
            const auto [at, added] = positions.emplace(key, records.size());
            if (added)
                records.push_back(record);
            else
                records[at->second] = record;
        }
    }
    auto emit = [this](const std::vector<const CKepEventKernel*>& records) {
        for (const CKepEventKernel* record : records)
            AddEvent(0, record);
    };
    // Events without a channel go first, then channels 0 to 15, all with delta 0 and so at the
    // start tick.
    emit(states[kOtherState]);
    for (int channel = 0; channel < kOtherState; ++channel)
        emit(states[size_t(channel)]);
}

void CKepMidiStream::Merge(int trackCount, const CKepEventArray* const* tracks, std::vector<int>& cursors,
                           int32_t start, int32_t end)
{
    CVrxTraceScope trace(kFileId, 21);
    const bool hasEnd = end != KEP_NONE;
    // Cursors only ever rest on events that can be streamed; the rest are passed over.
    // The time at each cursor is kept aside so that choosing a track reads no records.
    std::vector<int32_t> times(size_t(trackCount), 0);
    auto settle = [&](int i) {
        int& cursor = cursors[size_t(i)];
        // The stored time is refreshed only when a cursor remains, so a time means nothing until
        // its cursor has been checked.
        while (cursor != kNoCursor && !KepIsStreamKind(tracks[i]->GetTypeAt(cursor)))
            cursor = cursor + 1 < tracks[i]->GetCount() ? cursor + 1 : kNoCursor;
        if (cursor != kNoCursor)
            times[size_t(i)] = tracks[i]->GetTime(cursor);
    };
    for (int i = 0; i < trackCount; ++i)
        settle(i);
    int32_t last = start;
    for (;;) {
        // Of equal times the lowest track wins, so its events at one tick stay together.
        int best = kNoCursor;
        int32_t bestTime = 0;
        // Counting down with <= lets a lower track replace a higher one: with tracks 0 and 1 both
        // at 480, track 1 is picked first and track 0 then takes over.
        for (int i = trackCount - 1; i >= 0; --i) {
            if (cursors[size_t(i)] != kNoCursor && (best == kNoCursor || times[size_t(i)] <= bestTime)) {
                best = i;
                bestTime = times[size_t(i)];
            }
        }
        // The best time is the earliest one left, so once it is past the end, the other cursors
        // are too.
        if (best == kNoCursor || (hasEnd && bestTime > end))
            break;
        // Taken in 64 bits so that the subtraction cannot overflow before the sign is tested.
        int64_t delta = int64_t(bestTime) - last;
        if (delta < 0) {
            AssertFail(3);
            delta = 0;
        }
        const CKepEventArray* track = tracks[best];
        int& cursor = cursors[size_t(best)];
        // Drains this track's events at the tick in one go: the first carries the delta, the
        // others 0. The settle call moves the same cursor this reference names, and the new time
        // it stores ends the loop.
        while (cursor != kNoCursor && times[size_t(best)] == bestTime) {
            const CKepEventKernel* record = track->GetEvent(cursor);
            // Notes struck at the end tick would sound past the end: they become no-ops.
            if (hasEnd && bestTime == end && record->GetType() == KEP_MIDI_NOTE_ON)
                AddNop(uint32_t(delta));
            else
                AddEvent(uint32_t(delta), record);
            delta = 0;
            cursor = cursor + 1 < track->GetCount() ? cursor + 1 : kNoCursor;
            settle(best);
        }
        last = bestTime;
    }
    // With end 960 and the last event at 480, a no-op with delta 480 brings the stream to full
    // length. An event at 960 itself leaves nothing to pad.
    if (hasEnd && last < end)
        AddNop(uint32_t(end - last));
}
