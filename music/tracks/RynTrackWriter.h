#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "music/theory/RynMusicEventTypes.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

class CRynMusicTrack;

// Appends music events to a rendered track through one reused record, so that a render
// builds no facade and no temporary record per event. Every event goes after the events
// already at its tick.
//
// A staged writer keeps its events until Flush (or its end) and then merges them in one
// pass: a render whose ornaments reach past the next notes (rolls, curves) then costs time
// in proportion to its events, not to their square. Nothing may read the track meanwhile.
class CRynTrackWriter {
public:
    enum class Mode { Direct, Staged };
    explicit CRynTrackWriter(CRynMusicTrack& track, Mode mode = Mode::Direct);
    ~CRynTrackWriter();
    CRynTrackWriter(const CRynTrackWriter&) = delete;
    CRynTrackWriter& operator=(const CRynTrackWriter&) = delete;

    // Puts the staged events into the track.
    void Flush();

    void Note(int32_t tick, uint8_t pitch, uint8_t velocity, int32_t length);
    // Kinds whose one small value is a byte (switches), a 16-bit word or a signed word.
    void Byte(int32_t tick, uint32_t kind, uint8_t value);
    void Word(int32_t tick, uint32_t kind, uint16_t value);
    void Short(int32_t tick, uint32_t kind, int16_t value);
    // Tempo and master volume: value and base.
    void Pair(int32_t tick, uint32_t kind, uint16_t value, uint16_t base);
    void BendLimits(int32_t tick, uint8_t semitones, uint8_t cents);
    void Position(int32_t tick, uint16_t section, int16_t bar, uint16_t offset);
    void Marker(int32_t tick, std::string_view text);
    void Lyric(int32_t tick, int32_t length, std::string_view text);
    void EndCount(int32_t tick);
    void Copy(int32_t tick, const CKepEventKernel& record);

private:
    CKepEventKernel& Begin(uint32_t kind);
    void Put(int32_t tick);

    void Put(int32_t tick, const CKepEventKernel& record);

    CRynMusicTrack& m_track;
    CKepEventKernel m_record;
    Mode m_mode;
    std::vector<int32_t> m_stagedTicks;
    // A deque keeps each staged record in place as more are added.
    std::deque<CKepEventKernel> m_staged;
};
