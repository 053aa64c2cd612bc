/*
 * Turns the raw words of a MIDI capture into note and controller events on a track. RynReadCapture
 * unpacks the bytes into messages; Convert then corrects each time, sorts, pairs note-ons with
 * releases, snaps, maps keys to rows and inserts. A second, optional track receives the notes as
 * sounding pitches through AddPlayback. After CorrectTime the ticks count from the cell start. The
 * harmony lists of the set-up are walked from the front, so they must be in ascending order of
 * start.
 */
#include "music/recording/model/RynCapture.h"

#include "framework/foundation/KepEventState.h"
#include "music/recording/model/RynRecordTiming.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr uint16_t kFileId = 2198;
}  // namespace

namespace {

// A message with its time already corrected to cell ticks, so that sorting and pairing work on
// final times.
struct TimedMessage {
    int32_t time;
    uint32_t message;
};

// A paired note in corrected cell ticks, before snapping and clipping; key is still the played
// key, not a row.
struct PlayedNote {
    int32_t start;
    int32_t end;
    uint8_t key;
    uint8_t velocity;
};

} // namespace

// The list is emptied first, so a refused capture leaves it empty. A count of 0 succeeds even with
// null data.
bool RynReadCapture(const void* data, size_t bytes, uint32_t itemCount, std::vector<RynCapturedMessage>& items)
{
    CVrxTraceScope trace(kFileId, 1);
    items.clear();
    // The product is taken in 64 bits because a large count would wrap in 32: 0x20000000 items of
    // 8 bytes would come to 0 and pass the size check.
    const uint64_t needed = uint64_t(itemCount) * 8;
    if (needed > bytes || (itemCount > 0 && data == nullptr))
        return false;
    items.resize(itemCount);
    const auto* words = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < itemCount; ++i) {
        uint32_t pair[2];
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // 32-bit access.
        std::memcpy(pair, words + size_t(i) * 8, 8);
        items[i] = {int32_t(pair[0]), pair[1]};
    }
    return true;
}

CRynCaptureConverter::CRynCaptureConverter(const CRynRecordTiming& timing, const RynCaptureSetup& setup)
    : timing_(timing), setup_(setup)
{
}

int32_t CRynCaptureConverter::GridRound(int32_t tick, bool up) const
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t g = setup_.gridStep;
    if (tick == KEP_NONE || g <= 0)
        return tick;
    // C++ division truncates towards zero, but ticks before the cell start are negative and must
    // still round down. With a step of 120, tick -50 gives -120 down and 0 up.
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return int32_t(g * floorDiv(up ? int64_t(tick) + g - 1 : tick, g));
}

int32_t CRynCaptureConverter::GridNearest(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (tick == KEP_NONE || setup_.gridStep <= 0)
        return tick;
    const int32_t lower = GridRound(tick, false);
    const int32_t upper = lower == tick ? tick : lower + setup_.gridStep;
    // A tick halfway between two lines goes to the upper one: with a step of 120, 59 gives 0 and
    // 60 gives 120. A tick on a line stays, as both bounds are then equal.
    return tick - lower < upper - tick ? lower : upper;
}

const CKepMidiMap& CRynCaptureConverter::KeyMapAt(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 4);
    // The general key map holds before the first harmony item and when there are none; otherwise
    // the last item starting at or before the tick wins.
    const CKepMidiMap* map = &setup_.keyMap;
    for (const RynCaptureSetup::HarmonyKeys& item : setup_.harmonyKeys) {
        if (item.start > tick)
            break;
        map = &item.keyMap;
    }
    return *map;
}

int32_t CRynCaptureConverter::CorrectTime(int32_t streamTick) const
{
    CVrxTraceScope trace(kFileId, 5);
    const int32_t c = setup_.cellStart;
    // The lead-in offset is zero or negative: with a count-in of 1920 and a start offset of 3840,
    // stream tick 2000 becomes cell tick 3920.
    int32_t time = streamTick + setup_.leadInOffset + setup_.startOffset;
    // Latency is a time, not a tick count, so it is taken off in milliseconds. The timing works on
    // section ticks, hence the cell start is added before and removed after.
    if (setup_.latencyMs > 0)
        time = timing_.MsToTick(timing_.TickToMs(c + time) - setup_.latencyMs) - c;
    // In a loop pass a note played just before the pass began belongs to the end of the cell.
    if (setup_.pass > 1 && time < 0) {
        // The cell's duration is added in milliseconds too; at an even tempo, tick -30 of a
        // 1920-tick cell lands at about 1890. In the first pass negative times stay, and Convert
        // clips or drops them at the start offset.
        const int32_t endMs = timing_.TickToMs(c + setup_.cellLength);
        const int32_t startMs = timing_.TickToMs(c);
        time = timing_.MsToTick(endMs + timing_.TickToMs(c + time) - startMs) - c;
    }
    return time;
}

// Needs at least one stretch of harmony rows; Convert ensures this by dropping the playback track
// when there are none.
void CRynCaptureConverter::AddPlayback(CRynMusicTrack& playback, int32_t w, uint8_t row, uint8_t velocity,
                                       int32_t d) const
{
    CVrxTraceScope trace(kFileId, 6);
    const std::vector<RynCaptureSetup::HarmonyRows>& stretches = setup_.harmonyRows;
    size_t at = 0;
    while (at + 1 < stretches.size() && stretches[at + 1].start <= w)
        ++at;
    // The row's pitch comes from the stretch in which the note starts. If the row is unmapped
    // there, the note stays silent even when a later stretch maps it.
    const uint8_t pitch = stretches[at].rowMap.GetAt(row);
    if (pitch == CKepMidiMap::kUnmapped)
        return;
    CRynMusicEvent note;
    const int32_t end = w + d;
    const int32_t change = stretches[at].end;
    // A note across a change is cut there in modes 1 and 2. A note at 400 lasting 800 with a
    // change at 960 sounds for 560 ticks; mode 2 then adds the remaining 240 from 960.
    if (!setup_.harmonyFollowing || setup_.changeMode == 0 || end <= change) {
        playback.Insert(w, note.SetNote(pitch, velocity, d), false);
        return;
    }
    playback.Insert(w, note.SetNote(pitch, velocity, change - w), false);
    if (setup_.changeMode != 2)
        return;
    // Retrigger: the rest sounds as the row's tone of each following harmony while it is
    // long enough to matter.
    for (size_t next = at + 1; next < stretches.size() && stretches[next].start < end; ++next) {
        const RynCaptureSetup::HarmonyRows& stretch = stretches[next];
        // Starts ascend, so the remainder shrinks with each later stretch; the first one judged
        // too short ends the search.
        if (!RynIsSplitPartSignificant(w, d, stretch.start, setup_.resolution, false))
            break;
        const uint8_t sounding = stretch.rowMap.GetAt(row);
        if (sounding != CKepMidiMap::kUnmapped)
            playback.Insert(stretch.start,
                            note.SetNote(sounding, velocity, std::min(stretch.end, end) - stretch.start), false);
    }
}

// Notes are collected in one pass and inserted in a second, because a note's end is known once its
// release has been met. The answer counts inserted notes, not controllers.
int CRynCaptureConverter::Convert(const std::vector<RynCapturedMessage>& items, CKepEventState& initialState,
                                  CRynMusicTrack& track, CRynMusicTrack* playback) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (setup_.harmonyRows.empty())
        playback = nullptr;
    track.Clear(false);
    const int32_t s = setup_.startOffset;
    int32_t end = setup_.cellLength;
    // The stop position is a section tick, so the cell start is taken off before it is compared
    // with the cell length.
    if (setup_.stopTick != KEP_NONE)
        end = std::min(end, setup_.stopTick - setup_.cellStart);

    std::vector<TimedMessage> timed;
    timed.reserve(items.size());
    for (const RynCapturedMessage& item : items) {
        const uint8_t status = uint8_t(item.message);
        // Only channel messages are recorded; every channel counts as one.
        if (status < 0x80 || status >= 0xF0)
            continue;
        timed.push_back({CorrectTime(item.tick), item.message});
    }
    // Latency correction and loop wrapping can change the order. The sort must be stable: a
    // release and a new strike of one key on the same tick have to stay in arrival order, or the
    // new note would be cut at once.
    std::stable_sort(timed.begin(), timed.end(), [](const TimedMessage& a, const TimedMessage& b) { return a.time < b.time; });

    // Notes: each note-on ends at the next release of its key; one still held ends at the limit.
    std::vector<PlayedNote> notes;
    // For each key, the index in notes of the note still sounding, or -1. An index stays valid
    // when the vector grows, where a pointer would not.
    std::array<int, 128> open;
    open.fill(-1);
    CRynMusicEvent event;
    for (const TimedMessage& m : timed) {
        const uint8_t kind = uint8_t(m.message) & 0xF0;
        const uint8_t d1 = uint8_t(m.message >> 8) & 0x7F;
        const uint8_t d2 = uint8_t(m.message >> 16) & 0x7F;
        const bool on = kind == 0x90 && d2 != 0;
        const bool off = kind == 0x80 || (kind == 0x90 && d2 == 0);
        if (on || off) {
            // A second strike without a release also ends the first: strikes at 0 and 240 with a
            // release at 480 give notes 0-240 and 240-480.
            if (open[d1] >= 0) {
                notes[size_t(open[d1])].end = m.time;
                open[d1] = -1;
            }
            // A strike at or after the limit opens nothing, yet it has still ended an earlier note
            // of that key above.
            if (on && m.time < end) {
                open[d1] = int(notes.size());
                notes.push_back({m.time, end, d1, d2});
            }
            continue;
        }
        if (m.time >= end)
            continue;
        const CKepEventKernel* kernel = nullptr;
        if (kind == 0xE0)
            kernel = event.SetPitchBend(int16_t((int(d2) << 7 | d1) - 8192));
        else if (kind == 0xB0 && d1 == 1)
            // Held as a 14-bit value, as a file's controllers and the input's start position are.
            kernel = event.SetModWheel(uint16_t(d2 * 128));
        else if (kind == 0xB0 && d1 == 64)
            kernel = event.SetSustain(d2 >= 64);
        if (kernel == nullptr)
            continue;
        // Controllers moved before the recording start set the state it begins with instead of
        // becoming events.
        if (m.time < s) {
            initialState.SetEvent(kernel);
        } else {
            track.Insert(m.time, kernel, false);
            if (playback != nullptr)
                playback->Insert(m.time, kernel, false);
        }
    }

    int count = 0;
    for (const PlayedNote& note : notes) {
        int32_t w = note.start;
        int32_t finish = std::min(note.end, end);
        if (setup_.gridStep > 0) {
            w = GridNearest(w);
            if (w >= end) {
                // Round a loop the cell's end is its start: a note played just before the
                // next pass, which the grid puts on the end, starts the cell instead.
                if (playback == nullptr || end != setup_.cellLength)
                    continue;
                // With a cell of 1920, a step of 120 and a start offset of 0, a note from 1880 to
                // 1910 snaps to 1920. It restarts at 0 with its played length of 30, and the snap
                // below then extends it to 120.
                finish = std::max(1, finish - note.start);
                w = 0;
            }
        }
        if (finish <= s)
            continue;
        // A note held across the recording start keeps its later part: 900-1000 with a start of
        // 960 becomes 960-1000 without snap.
        w = std::max(w, s);
        if (setup_.gridStep > 0) {
            int32_t snapped = GridNearest(finish);
            // Snapping must not leave a note without length, so its end moves to the next line
            // after its start: 240-250 with a step of 120 becomes 240-360.
            if (snapped <= w)
                snapped = GridRound(w + 1, true);
            finish = snapped;
        }
        // Looked up at the snapped start, so a note pulled across a harmony change takes the new
        // harmony's row.
        const uint8_t row = KeyMapAt(w).GetAt(note.key);
        if (row == CKepMidiMap::kUnmapped || finish <= w)
            continue;
        // A held melody note ends where the harmony changes so that its key fits another row.
        for (const RynCaptureSetup::HarmonyKeys& item : setup_.harmonyKeys) {
            if (item.start <= w)
                continue;
            // Changes at or after the end of the harmony span do not cut a note, and the ascending
            // order makes it right to stop here.
            if (item.start >= finish || item.start >= setup_.harmonyEnd)
                break;
            if (item.keyMap.GetAt(note.key) != row) {
                finish = item.start;
                break;
            }
        }
        track.Insert(w, event.SetNote(row, note.velocity, finish - w), false);
        if (playback != nullptr)
            AddPlayback(*playback, w, row, note.velocity, finish - w);
        ++count;
    }
    // Done even when no note was found, so the track carries the controller state in that case
    // too.
    track.SetInitialState(&initialState);
    return count;
}
