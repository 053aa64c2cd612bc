// A compiled track to and from MIDI, and its diagnostic dump.
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiBatch.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynNoteOffArray.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <cstdio>

namespace {
// Passed first to each trace scope in this file; the second argument numbers the functions from 1
// to 5.
constexpr uint16_t kFileId = 2058;
constexpr uint32_t kMsgDumpHeading = 10350;
}  // namespace

// Merges two streams by tick: the track's events, and the note-offs queued in pending as notes are
// started. Each pass emits whichever is due first, and the loop runs on after the last event until
// pending is drained. With a channel of 16 or above, raw MIDI events keep their own channel and
// notes are dropped. KEP_NONE for end means no limit.
void CRynMusicTrack::WriteMidiTrack(CKepMidiTrack& target, uint8_t channel, int32_t end, uint16_t mode) const {
    CVrxTraceScope trace(kFileId, 1);
    target.RemoveAll();
    CRynNoteOffArray pending;
    CKepMidiEvent midi;
    CRynMusicEvent music;
    int32_t lastWritten = KEP_NONE;
    const auto write = [&](int32_t tick, const CKepEventKernel* record) {
        target.Insert(tick, record, false);
        lastWritten = std::max(lastWritten, tick);
    };
    const auto noteOff = [&](int32_t tick, uint8_t pitch) { write(tick, midi.SetNoteOff(channel, pitch, 0)); };
    int next = 0;
    while (next < GetCount() || !pending.IsEmpty()) {
        // At equal ticks the note-off goes first, so a note ending at 480 is closed before the
        // same pitch starts again at 480.
        if (!pending.IsEmpty() && (next >= GetCount() || pending.GetFirstTick() <= GetTime(next))) {
            noteOff(pending.GetFirstTick(), pending.GetFirstPitch());
            pending.RemoveFirst();
            continue;
        }
        const int32_t tick = GetTime(next);
        const CKepEventKernel& event = *GetEvent(next++);
        const uint32_t kind = event.GetType();
        if (KepEventFamily(kind) == 0x10) {
            // The channel is changed in a copy, so the track's own event stays as it is.
            CKepEventKernel copy = event;
            if (KepIsChannelKind(kind) && channel < 16)
                copy.SetByte(0, channel);
            write(tick, &copy);
            continue;
        }
        if (kind == RYN_MUSIC_NOTE) {
            if (channel >= 16)
                continue;
            const uint8_t pitch = event.GetByte(1);
            const int sounding = pending.FindPitch(pitch);
            // A pitch struck again while sounding is closed at the new tick and its queued
            // note-off dropped; left in, that note-off would cut the new note short. With pitch 60
            // at 0 for 480 and again at 240, the first ends at 240.
            if (sounding != KEP_NONE) {
                noteOff(tick, pitch);
                pending.RemoveAt(sounding);
            }
            write(tick, midi.SetNoteOn(channel, pitch, event.GetByte(2)));
            // Added in 64 bits because tick plus length can pass INT32_MAX; the clamp below makes
            // the narrowing fit. A negative length counts as 0.
            int64_t off = int64_t(tick) + std::max(0, event.GetInt(0));
            if (end != KEP_NONE)
                off = std::min<int64_t>(off, end);
            pending.Add(pitch, int32_t(std::min<int64_t>(off, INT32_MAX)));
            continue;
        }
        music.AttachKernel(const_cast<CKepEventKernel*>(&event));
        // One music event may yield several MIDI messages: n asks for them in turn until WriteMidi
        // returns 0 or leaves no kernel.
        for (int n = 0;; ++n) {
            RynMidiOut out{&midi, n, uint8_t(channel < 16 ? channel : 0), mode};
            if (music.WriteMidi(out) == 0 || midi.GetKernel() == nullptr)
                break;
            write(tick, midi.GetKernel());
        }
        music.AttachKernel(nullptr);
    }
    // When nothing was written as late as end, a null event there carries the track's length;
    // ReadMidiTrack skips such events.
    if (end != KEP_NONE && (lastWritten == KEP_NONE || lastWritten < end))
        write(end, midi.SetNull());
}

// Rebuilds the track from one channel of source, or from its non-channel events when channel is
// 128. Returns how many of the selected events found no place in the track, even when leftovers is
// null; events of other channels are passed over uncounted.
int CRynMusicTrack::ReadMidiTrack(const CKepMidiTrack& source, uint8_t channel, int32_t end,
                                  CKepEventArray* leftovers) {
    CVrxTraceScope trace(kFileId, 2);
    Clear(false);
    int count = 0;
    const auto leftover = [&](int index) {
        ++count;
        if (leftovers != nullptr)
            leftovers->Insert(source.GetTime(index), source.GetEvent(index), false);
    };
    CRynMusicEvent music;
    for (int i = 0; i < source.GetCount(); ++i) {
        const CKepEventKernel& raw = *source.GetEvent(i);
        const uint32_t kind = raw.GetType();
        const int32_t tick = source.GetTime(i);
        if (kind == KEP_MIDI_NULL)
            continue;
        const bool channelKind = KepIsChannelKind(kind);
        if (channelKind ? raw.GetByte(0) != channel : channel != 128)
            continue;
        const bool noteOn = kind == KEP_MIDI_NOTE_ON && raw.GetByte(2) != 0;
        // A note-on with velocity 0 is a note-off in MIDI.
        const bool noteOff = kind == KEP_MIDI_NOTE_OFF || (kind == KEP_MIDI_NOTE_ON && raw.GetByte(2) == 0);
        if (noteOn || noteOff) {
            const uint8_t pitch = raw.GetByte(1);
            bool shortened = false;
            // Only the latest note of this pitch is considered. A new note-on also cuts it, so
            // notes of one pitch do not overlap.
            for (int k = GetCount() - 1; k >= 0; --k) {
                if (GetTypeAt(k) != RYN_MUSIC_NOTE || GetEvent(k)->GetByte(1) != pitch)
                    continue;
                const int32_t start = GetTime(k);
                const int64_t stop = int64_t(start) + GetEvent(k)->GetInt(0);
                // A note still open at the end runs exactly to it: its note-off there closes it.
                if (stop > tick || (tick == end && stop == end)) {
                    // Copied before RemoveAt takes the event out of the track.
                    CKepEventKernel note = *GetEvent(k);
                    note.SetInt(0, tick - start);
                    RemoveAt(k);
                    Insert(start, &note, false);
                    shortened = true;
                }
                break;
            }
            if (noteOn) {
                CKepEventKernel note;
                note.SetType(RYN_MUSIC_NOTE);
                // The length runs to end until a note-off turns up. With end 1920, a note-on at
                // 480 gets 1440; a note-off at 960 then finds the stop at 1920 and cuts the length
                // to 480.
                note.SetInt(0, std::max(0, end - tick));
                note.SetByte(1, pitch);
                note.SetByte(2, raw.GetByte(2));
                Insert(tick, &note, false);
            } else if (!shortened) {
                leftover(i);
            }
            continue;
        }
        const CKepEventKernel* following[3] = {nullptr, nullptr, nullptr};
        int available = 0;
        for (int k = i + 1; k < source.GetCount() && available < 3; ++k)
            following[available++] = source.GetEvent(k);
        const int used = music.ReadMidi(&raw, available, following);
        if (used >= 1 && music.GetKernel() != nullptr) {
            Insert(tick, music.GetKernel(), false);
            // ReadMidi may combine raw with events after it; used includes raw itself, which the
            // loop's own increment covers.
            i += used - 1;
        } else {
            leftover(i);
        }
    }
    return count;
}

void RynOutputState(CKepMidiBatch& batch, const CKepEventState& state, uint8_t channel) {
    CVrxTraceScope trace(kFileId, 3);
    CKepMidiEvent midi;
    CRynMusicEvent music;
    for (int i = 0; i < state.GetCount(); ++i) {
        music.AttachKernel(state.GetAt(i));
        for (int n = 0;; ++n) {
            if (music.WriteMidi(RynMidiOut{&midi, n, channel, RYN_MIDI_MODE_FILE}) == 0 || midi.GetKernel() == nullptr)
                break;
            batch.Add(midi.GetKernel());
        }
        music.AttachKernel(nullptr);
    }
}

void RynDumpHeader(std::string& text, const char* title) {
    CVrxTraceScope trace(kFileId, 4);
    const std::string rule(60, '=');
    text += rule + "\r\n";
    if (title != nullptr) {
        const std::string t(title);
        // Centres the title in the 60 columns: 20 characters get 20 spaces in front, 60 or more
        // get none.
        const size_t pad = t.size() < 60 ? (60 - t.size()) / 2 : 0;
        text += std::string(pad, ' ') + t + "\r\n" + rule + "\r\n";
    }
    text += KepLoadString(kMsgDumpHeading) + "\r\n" + rule + "\r\n";
}

void CRynMusicTrack::Dump(std::string& text, uint16_t preference, bool lowerOctave,
                          const std::function<std::string(int)>& voiceName) const {
    CVrxTraceScope trace(kFileId, 5);
    CRynMusicEvent music;
    int32_t previous = KEP_NONE;
    for (int i = 0; i < GetCount(); ++i) {
        char tick[16];
        // The tick is printed once for a run of simultaneous events. Both formats fill ten
        // columns, so descriptions stay aligned.
        if (GetTime(i) == previous)
            std::snprintf(tick, sizeof tick, "%-10s", "");
        else
            std::snprintf(tick, sizeof tick, "%7d   ", GetTime(i));
        previous = GetTime(i);
        std::string line;
        music.AttachKernel(GetEvent(i));
        music.Describe(line, 11, 19, preference, lowerOctave, voiceName);
        music.AttachKernel(nullptr);
        text += tick + line + "\r\n";
    }
}
