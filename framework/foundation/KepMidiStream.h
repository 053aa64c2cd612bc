#pragma once
#include <cstdint>
#include <vector>

class CKepEventArray;
class CKepEventKernel;
class CKepMidiTrack;

// One playback as the player reads it: a header of playback values and one contiguous
// block of 32-bit little-endian records, each a delta time in ticks, an event word and,
// for a long message, its bytes. The block must stay untouched while the stream plays.
//
// Record types (bits 24-31 of the event word): 0x00 short message, 0x01 tempo
// (microseconds per quarter note), 0x02 no-op, 0x80 long message (its byte length).
// Stream controls travel as long messages beginning F0 7D.
class CKepMidiStream {
public:
    CKepMidiStream();
    virtual ~CKepMidiStream();
    CKepMidiStream(const CKepMidiStream&) = delete;
    CKepMidiStream& operator=(const CKepMidiStream&) = delete;

    // Frees the records and clears the header and the ready flag; the user value stays.
    void Reset();
    bool IsEmpty() const;
    bool IsReady() const;

    // Header values of a built stream, changed before it is (re)started.
    void SetTempo(uint16_t tempo);
    void SetMasterVolume(uint16_t volume);
    int32_t GetTicksPerQuarter() const;
    // Tenths of a beat per minute.
    uint16_t GetTempo() const;
    uint16_t GetMasterVolume() const;
    // Global reverb in percent.
    uint16_t GetReverb() const;
    uint32_t GetUserValue() const;

    // The record words; only a ready stream has them.
    const uint32_t* GetBuffer() const;
    // Bytes of record words written.
    uint32_t GetBufferSize() const;

    // Appends one record; answers the number of parameter words.
    int AppendRecord(uint32_t delta, uint32_t eventWord, const uint32_t* params, int paramCount);
    // Encodes one record of a stream kind; false when it cannot be streamed.
    bool AddEvent(uint32_t delta, const CKepEventKernel* record);
    void AddNop(uint32_t delta);

    // Merges the tracks in time order from the start tick (restoring, with chase, the
    // controller state in force there) up to the end tick (KEP_NONE for none), at which
    // note ons are silenced and to which the stream is padded.
    void Build(int trackCount, const CKepEventArray* const* tracks, uint16_t tempo, uint16_t masterVolume,
               uint16_t reverb, int32_t ticksPerQuarter, int32_t start, int32_t end, bool chase, uint32_t userValue);
    // Build over a contiguous array of tracks; a count of 0 does nothing.
    void BuildFromTracks(int trackCount, const CKepMidiTrack* tracks, uint16_t tempo, uint16_t masterVolume,
                         uint16_t reverb, int32_t ticksPerQuarter, int32_t start, int32_t end, bool chase,
                         uint32_t userValue);

private:
    void Chase(int trackCount, const CKepEventArray* const* tracks, const std::vector<int>& cursors);
    void Merge(int trackCount, const CKepEventArray* const* tracks, std::vector<int>& cursors, int32_t start,
               int32_t end);

    bool m_ready = false;
    int32_t m_ticksPerQuarter = 0;
    uint16_t m_tempo = 0;
    uint16_t m_masterVolume = 0;
    uint16_t m_reverb = 0;
    uint32_t m_userValue = 0;
    // The record block; its size is the used length in words.
    std::vector<uint32_t> m_words;
};
