#pragma once
#include "framework/foundation/KepEventArray.h"

#include <cstdint>
#include <vector>

class CKepTempoArray;

// The time-ordered list of raw MIDI events that compiled tracks, MIDI files and
// recordings become and that streams are built from. Built unordered: events of one tick
// keep the order in which they were inserted.
class CKepMidiTrack : public CKepEventArray {
public:
    CKepMidiTrack();
    ~CKepMidiTrack() override;
    CKepMidiTrack(CKepMidiTrack&&) noexcept = default;
    CKepMidiTrack& operator=(CKepMidiTrack&&) noexcept = default;

    // Rebuilds the track from pairs of words {delta ticks, short message} (status in bits
    // 0-7, data bytes in bits 8-14 and 16-22), the time running from the start tick.
    // Channel messages go on their own channel when the override is 128, else on the
    // override; system messages are skipped. Answers the number of events.
    int FromShortMessages(const uint32_t* words, int sizeInBytes, int32_t startTick, uint8_t channelOverride);
    // The same for bare short messages, all placed at the one tick.
    int FromMessagesAt(const uint32_t* messages, int sizeInBytes, int32_t tick, uint8_t channelOverride);
    // Rebuilds the track from copies of all events of the given tracks in time order,
    // the lower track first at equal times. Answers the number of events.
    int Merge(int count, const CKepEventArray* const* tracks);
    // Inserts the controller set-up of every channel of the mask at the track's first
    // time, ahead of the events there. 0x4000 leaves a master volume, volume or
    // expression out, 128 the reverb.
    void InsertSetup(uint16_t masterVolume, uint16_t channelMask, uint16_t volume, uint16_t expression,
                     uint8_t reverb, bool spread);
    // Replaces the destination's events by copies of this track's events of the channel;
    // events without a channel count as channel 128.
    void CopyChannel(CKepMidiTrack& destination, uint8_t channel) const;
    // Adds a point to the tempo map for every tempo meta event.
    void CollectTempos(CKepTempoArray& tempoMap) const;
    // The time of the last event that belongs in MIDI files, 0 when there is none.
    int32_t GetLastFileTime() const;
    int CountNoteOns() const;
    // Events that are neither note on nor note off.
    int CountOtherEvents() const;
    // 128 first when an event without a channel (other than a port meta event) is
    // present, then every channel used, ascending.
    void GetChannels(std::vector<uint8_t>& channels) const;

private:
    int FromMessages(const uint32_t* words, int wordCount, bool withDeltas, int32_t tick, uint8_t channelOverride);
};
