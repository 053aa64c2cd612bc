#pragma once
#include "framework/foundation/KepMidiMap.h"
#include "platform/core/MulDiv.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CKepEventState;
class CRynMusicTrack;
class CRynRecordTiming;

// One message of a delivered capture: the stream tick it arrived at and the short message
// (status in bits 0-7, data bytes in bits 8-14 and 16-22).
struct RynCapturedMessage {
    int32_t tick = 0;
    uint32_t message = 0;
};

// Reads a capture as the sound service delivers it: itemCount pairs of 32-bit words. The
// data comes from another process, so nothing is read unless the count fits the bytes that
// arrived; false (and nothing read) otherwise.
bool RynReadCapture(const void* data, size_t bytes, uint32_t itemCount, std::vector<RynCapturedMessage>& items);

// What a capture is converted against. Ticks are relative to the cell start unless named
// otherwise.
struct RynCaptureSetup {
    int32_t cellStart = 0;       // section tick of the cell's first bar
    int32_t cellLength = 0;      // ticks of the cell's bars
    int32_t startOffset = 0;     // cell tick of the bar where the recording started
    int32_t leadInOffset = 0;    // minus the count-in ticks of this pass (0 in later loop passes)
    int32_t latencyMs = 0;       // input plus output latency
    int32_t pass = 1;            // 1 for the first pass of the stream
    int32_t stopTick = KEP_NONE; // section tick of the last position shown when the user stopped
    int32_t gridStep = 0;        // capture snap: ticks between grid lines, 0 without snap
    CKepMidiMap keyMap;          // key -> row
    // Melody fitting: the key map of each harmony item from its cell tick on, in order, and
    // the end of the harmony span. Empty without fitting: keyMap holds everywhere.
    struct HarmonyKeys {
        int32_t start = 0;
        CKepMidiMap keyMap;
    };
    std::vector<HarmonyKeys> harmonyKeys;
    int32_t harmonyEnd = 0;
    // Loop playback: the pitch each row sounds over each stretch of harmony, in order from
    // the cell start (one stretch over the whole cell without harmony). Empty: no playback.
    struct HarmonyRows {
        int32_t start = 0;
        int32_t end = 0;
        CKepMidiMap rowMap;
    };
    std::vector<HarmonyRows> harmonyRows;
    // A rhythm following the harmony: a held note does at each change what the part's change
    // mode says (0 Continue, 1 Truncate, 2 Retrigger).
    bool harmonyFollowing = false;
    int changeMode = 0;
    int32_t resolution = 480;
};

// Turns a capture of short MIDI messages into row notes (pitch = row number) of a cell:
// count-in and start offset, latency correction, loop wrap of early notes, the stop limit,
// capture snap and the key map. Controller events before the start go to the initial state.
class CRynCaptureConverter {
public:
    CRynCaptureConverter(const CRynRecordTiming& timing, const RynCaptureSetup& setup);

    // Fills the track with row notes and other events; the events before the start update
    // the initial state, which becomes the track's. With a playback track, the same notes go
    // there too in the pitches they sound at (split at harmony changes as the change mode
    // says) for the loop's later passes to play back. Answers the number of notes.
    int Convert(const std::vector<RynCapturedMessage>& items, CKepEventState& initialState, CRynMusicTrack& track,
                CRynMusicTrack* playback = nullptr) const;

    int32_t GridNearest(int32_t tick) const;
    int32_t GridRound(int32_t tick, bool up) const;

private:
    // The key map in force at a cell tick.
    const CKepMidiMap& KeyMapAt(int32_t tick) const;
    int32_t CorrectTime(int32_t streamTick) const;
    // The note of a row as it sounds in loop playback.
    void AddPlayback(CRynMusicTrack& playback, int32_t w, uint8_t row, uint8_t velocity, int32_t d) const;

    const CRynRecordTiming& timing_;
    RynCaptureSetup setup_;
};
