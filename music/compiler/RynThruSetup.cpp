/*
 * Turns music events into packed channel messages for the thru set-up, and turns such words back
 * into events. Packing lets each event write its own MIDI messages one by one; reading runs the
 * words through a MIDI track and a music track, then sets the resulting events in the caller's
 * state.
 */
#include "music/compiler/RynThruSetup.h"

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2326;
}  // namespace

namespace {

void PackEvent(std::vector<uint32_t>& words, const CKepEventKernel* event)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynMusicEvent music;
    music.AttachKernel(const_cast<CKepEventKernel*>(event));
    CKepMidiEvent midi;
    RynMidiOut out;
    out.target = &midi;
    out.channel = 0;
    out.mode = RYN_MIDI_MODE_FILE;
    // WriteMidi is asked for message 0, 1, 2 and so on until it returns 0. A message that is not a
    // channel message is skipped, but the count still moves on.
    for (out.message = 0; music.WriteMidi(out) != 0; ++out.message) {
        if (!midi.IsChannelMessage())
            continue;
        const uint8_t status = midi.GetStatus();
        const uint8_t kind = status & 0xF0;
        // Program change and channel pressure carry one data byte.
        const bool twoBytes = kind == 0xC0 || kind == 0xD0;
        // Control change 0xB0 with data 7 and 100 becomes 0x006407B0; program change 0xC0 with
        // data 5 becomes 0x000005C0.
        words.push_back(uint32_t(status) | uint32_t(midi.GetData1()) << 8 |
                        (twoBytes ? 0u : uint32_t(midi.GetData2()) << 16));
    }
    // Detaches the caller's event before the local wrapper is destroyed.
    music.AttachKernel(nullptr);
}

} // namespace

void RynPackThruSetup(std::vector<uint32_t>& words, const CKepEventState& events, const CKepEventState* stored)
{
    CVrxTraceScope trace(kFileId, 2);
    words.clear();
    bool hasBendRange = false;
    for (int i = 0; i < events.GetCount(); ++i) {
        hasBendRange = hasBendRange || events.GetAt(i)->GetType() == RYN_MUSIC_BEND_LIMITS;
        PackEvent(words, events.GetAt(i));
    }
    // The stored bend range is only a fallback: one in the events themselves wins, and only the
    // first stored one is packed.
    if (!hasBendRange && stored != nullptr) {
        for (int i = 0; i < stored->GetCount(); ++i) {
            if (stored->GetAt(i)->GetType() == RYN_MUSIC_BEND_LIMITS) {
                PackEvent(words, stored->GetAt(i));
                break;
            }
        }
    }
}

void RynReadThruSetup(CKepEventState& events, const std::vector<uint32_t>& words)
{
    CVrxTraceScope trace(kFileId, 3);
    CKepMidiTrack midi;
    // The length is passed in bytes, four for each word.
    midi.FromMessagesAt(words.data(), int(words.size() * sizeof(uint32_t)), 0, 0);
    CRynMusicTrack track;
    track.ReadMidiTrack(midi, 0, KEP_NONE, nullptr);
    for (int i = 0; i < track.GetCount(); ++i)
        events.SetEvent(track.GetEvent(i));
}
