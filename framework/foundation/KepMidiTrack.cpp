/*
 * Fills, merges, filters and inspects a time-ordered list of MIDI events held by the base class.
 * Both short message readers share FromMessages, which unpacks words and inserts channel messages
 * one by one. Merge and CopyChannel build a list out of existing ones, and InsertSetup puts
 * controller values in front of the first events. The remaining methods scan the list without
 * changing it, and rely on its time order or on ChannelOf to sort events by channel.
 */
#include "framework/foundation/KepMidiTrack.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepTempoArray.h"

#include <bit>

namespace {
constexpr uint16_t kFileId = 1056;
// Lies outside the channels 0 to 15. It also means no override in FromMessages and no reverb
// change in InsertSetup.
constexpr uint8_t kNoChannel = 128;
// One above 0x3FFF, the largest 14-bit value, so it cannot collide with a real setting.
constexpr uint16_t kUnchanged14 = 0x4000;

uint8_t ChannelOf(const CKepEventKernel& record)
{
    CVrxTraceScope trace(kFileId, 14);
    return KepIsChannelKind(record.GetType()) ? record.GetByte(0) : kNoChannel;
}

// The controllers reset at the start of every channel, in insertion order.
constexpr uint8_t kResetList[][2] = {
    {38, 0}, {6, 2}, {101, 0}, {100, 0}, {32, 0}, {0, 0}, {40, 0}, {8, 64},
    {33, 0}, {1, 0}, {93, 0}, {91, 0}, {64, 0}, {42, 0}, {123, 0},
};
} // namespace

CKepMidiTrack::CKepMidiTrack()
    : CKepEventArray(false)
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepMidiTrack::~CKepMidiTrack()
{
    CVrxTraceScope trace(kFileId, 2);
}

int CKepMidiTrack::FromMessages(const uint32_t* words, int wordCount, bool withDeltas, int32_t tick,
                                uint8_t channelOverride)
{
    CVrxTraceScope trace(kFileId, 3);
    // Cleared before the null test, so a null pointer leaves an empty track.
    RemoveAll();
    if (words == nullptr)
        return 0;
    CKepMidiEvent event;
    const int step = withDeltas ? 2 : 1;
    // The loop needs a whole step, so a delta at the end without its message is ignored.
    for (int i = 0; i + step <= wordCount; i += step) {
        // The time advances before the status is tested, so the delta of a skipped message still
        // counts for the messages after it.
        if (withDeltas)
            tick = int32_t(uint32_t(tick) + words[i]);  // recorded deltas wrap, never overflow
        // For example, 0x00643C90 holds status 0x90, a note on for channel 0, then key 60 and
        // velocity 100.
        const uint32_t message = words[i + step - 1];
        const uint8_t status = uint8_t(message & 0xFF);
        if (status < 0x80 || status >= 0xF0)
            continue;
        const uint8_t channel = channelOverride == kNoChannel ? uint8_t(status & 0x0F) : channelOverride;
        Insert(tick, event.SetChannelMessage(status & 0xF0, channel, uint8_t(message >> 8 & 0x7F),
                                             uint8_t(message >> 16 & 0x7F)),
               false);
    }
    return GetCount();
}

int CKepMidiTrack::FromShortMessages(const uint32_t* words, int sizeInBytes, int32_t startTick,
                                     uint8_t channelOverride)
{
    CVrxTraceScope trace(kFileId, 4);
    // The division drops an incomplete word at the end.
    return FromMessages(words, sizeInBytes / 4, true, startTick, channelOverride);
}

int CKepMidiTrack::FromMessagesAt(const uint32_t* messages, int sizeInBytes, int32_t tick, uint8_t channelOverride)
{
    CVrxTraceScope trace(kFileId, 5);
    return FromMessages(messages, sizeInBytes / 4, false, tick, channelOverride);
}

int CKepMidiTrack::Merge(int count, const CKepEventArray* const* tracks)
{
    CVrxTraceScope trace(kFileId, 6);
    if (count < 1 || tracks == nullptr) {
        AssertFail(1);
        RemoveAll();
        return 0;
    }
    // Built aside, so that this track may be one of the sources.
    CKepMidiTrack merged;
    std::vector<int> cursors(size_t(count), 0);
    for (;;) {
        int best = -1;
        for (int i = 0; i < count; ++i) {
            const CKepEventArray* track = tracks[i];
            if (track == nullptr || cursors[size_t(i)] >= track->GetCount())
                continue;
            // The comparison is strict so that a tie stays with the lower track. That track keeps
            // winning until its events at the tick are used up.
            if (best < 0 || track->GetTime(cursors[size_t(i)]) < tracks[best]->GetTime(cursors[size_t(best)]))
                best = i;
        }
        if (best < 0)
            break;
        const int cursor = cursors[size_t(best)]++;
        merged.Insert(tracks[best]->GetTime(cursor), tracks[best]->GetEvent(cursor), false);
    }
    CKepEventArray::operator=(std::move(merged));
    return GetCount();
}

void CKepMidiTrack::InsertSetup(uint16_t masterVolume, uint16_t channelMask, uint16_t volume, uint16_t expression,
                                uint8_t reverb, bool spread)
{
    CVrxTraceScope trace(kFileId, 7);
    // Everything is checked before the first insert, so a refused call leaves the track as it was.
    if ((volume != kUnchanged14 && volume > 0x3FFF) || (expression != kUnchanged14 && expression > 0x3FFF)
        || (reverb != kNoChannel && (reverb & 0x80)) || (masterVolume != kUnchanged14 && masterVolume > 0x3FFF)) {
        AssertFail(2);
        return;
    }
    const int32_t t = IsEmpty() ? 0 : GetFirstTime();
    const int n = std::popcount(channelMask);
    CKepMidiEvent event;
    // Each event goes ahead of what is already at t, so the last inserted ends up first.
    auto insert = [&](CKepEventKernel* record) { Insert(t, record, true); };
    int k = 0;
    for (uint8_t channel = 0; channel < 16; ++channel) {
        if (!(channelMask & (1u << channel)))
            continue;
        if (volume != kUnchanged14) {
            // A 14-bit value goes out as two controllers of 7 bits: 12800 gives 100 for controller
            // 7 and 0 for controller 39.
            insert(event.SetController(channel, 7, uint8_t(volume >> 7 & 0x7F)));
            insert(event.SetController(channel, 39, uint8_t(volume & 0x7F)));
        }
        if (expression != kUnchanged14) {
            insert(event.SetController(channel, 11, uint8_t(expression >> 7 & 0x7F)));
            insert(event.SetController(channel, 43, uint8_t(expression & 0x7F)));
        }
        // This has to be inserted before the reset list, which sets controller 91 to 0. Being
        // inserted earlier it plays later, so the requested reverb survives the reset.
        if (reverb != kNoChannel)
            insert(event.SetController(channel, 91, reverb));
        // Spreading takes the centres of n equal slices of the pan range, rounded down: two
        // channels get 31 and 95, four get 15, 47, 79 and 111. Reaching this line means the mask
        // has a bit set, so n is not 0.
        insert(event.SetController(channel, 10, spread ? uint8_t((127 + 254 * k) / (2 * n)) : uint8_t(64)));
        insert(event.SetPitchBend(channel, 0));
        // The list plays in reverse: 123 (all notes off) comes first, and 100 and 101 select the
        // pitch bend range before 6 and 38 set it to 2 semitones. Moving 6 or 38 behind them in
        // the list would send the value before its parameter is selected.
        for (const auto& reset : kResetList)
            insert(event.SetController(channel, reset[0], reset[1]));
        ++k;
    }
    // Inserted last, and so played ahead of the channel events.
    if (masterVolume != kUnchanged14)
        insert(event.SetMasterVolume(masterVolume));
}

void CKepMidiTrack::CopyChannel(CKepMidiTrack& destination, uint8_t channel) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Clearing the destination would destroy the source here, so unwanted events are removed
    // instead. The loop runs backwards because a removal shifts the events behind it, which have
    // already been examined.
    if (&destination == this) {
        // Keep only that channel, in place.
        for (int i = GetCount() - 1; i >= 0; --i)
            if (ChannelOf(*GetEvent(i)) != channel)
                destination.RemoveAt(i);
        return;
    }
    destination.RemoveAll();
    for (int i = 0; i < GetCount(); ++i)
        if (ChannelOf(*GetEvent(i)) == channel)
            destination.Insert(GetTime(i), GetEvent(i), false);
}

void CKepMidiTrack::CollectTempos(CKepTempoArray& tempoMap) const
{
    CVrxTraceScope trace(kFileId, 9);
    // Nothing clears the map first, so points from several tracks can be gathered by repeated
    // calls.
    for (int i = 0; i < GetCount(); ++i)
        if (GetTypeAt(i) == KEP_MIDI_META_TEMPO)
            tempoMap.AddPoint(GetTime(i), int32_t(KepGetTempo(GetEvent(i))));
}

int32_t CKepMidiTrack::GetLastFileTime() const
{
    CVrxTraceScope trace(kFileId, 10);
    // In a time-ordered list the first match from the back is the latest. An answer of 0 can also
    // mean an event at tick 0.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (KepIsFileKind(GetTypeAt(i)))
            return GetTime(i);
    return 0;
}

int CKepMidiTrack::CountNoteOns() const
{
    CVrxTraceScope trace(kFileId, 11);
    int count = 0;
    // Judged by type alone; the velocity is not looked at.
    for (int i = 0; i < GetCount(); ++i)
        count += GetTypeAt(i) == KEP_MIDI_NOTE_ON;
    return count;
}

int CKepMidiTrack::CountOtherEvents() const
{
    CVrxTraceScope trace(kFileId, 12);
    int count = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const uint32_t type = GetTypeAt(i);
        count += type != KEP_MIDI_NOTE_ON && type != KEP_MIDI_NOTE_OFF;
    }
    return count;
}

void CKepMidiTrack::GetChannels(std::vector<uint8_t>& channels) const
{
    CVrxTraceScope trace(kFileId, 13);
    channels.clear();
    bool other = false;
    // One bit per channel removes duplicates and yields ascending order: events on channels 9 and
    // 2 set 0x204 and come out as 2, 9.
    uint32_t used = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const CKepEventKernel& record = *GetEvent(i);
        const uint8_t channel = ChannelOf(record);
        if (channel == kNoChannel)
            other = other || record.GetType() != KEP_MIDI_META_PORT;
        else if (channel < 16)
            used |= 1u << channel;
    }
    if (other)
        channels.push_back(kNoChannel);
    for (uint8_t channel = 0; channel < 16; ++channel)
        if (used & (1u << channel))
            channels.push_back(channel);
}
