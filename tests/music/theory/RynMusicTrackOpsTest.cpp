/*
 * Exercises CRynMusicTrack, where a note is one event with a length, against raw MIDI tracks,
 * where it is a separate on and off. Tests build a track, run one or more operations on it, and
 * compare a flattened view made by the Raw and Notes helpers. Writing splits notes into pairs and
 * reading joins them again. Further tests cover cropping, transposing, state capture, statistics,
 * texts and the text dump. Each test creates its own tracks, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiKinds.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/foundation/KepMidiTrack.h"
#include "framework/foundation/KepMidiEvent.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"
#include "music/theory/RynMusicTrack.h"

#include <string>
#include <vector>

namespace {

// Length sits in int 0, pitch in byte 1 and velocity in byte 2; Notes and the transpose checks
// read the same slots back.
void AddNote(CRynMusicTrack& track, int32_t tick, uint8_t pitch, int32_t length, uint8_t velocity = 100) {
    CKepEventKernel note;
    note.SetType(RYN_MUSIC_NOTE);
    note.SetInt(0, length);
    note.SetByte(1, pitch);
    note.SetByte(2, velocity);
    track.Insert(tick, &note, false);
}

// "tick:kind-status:data1:data2" of every raw event.
std::vector<std::string> Raw(const CKepMidiTrack& track) {
    // Channel and note-off velocity are left out of the lines, so a difference there does not fail
    // a comparison.
    std::vector<std::string> lines;
    for (int i = 0; i < track.GetCount(); ++i) {
        const CKepEventKernel& e = *track.GetEvent(i);
        std::string line = std::to_string(track.GetTime(i)) + ':';
        if (e.GetType() == KEP_MIDI_NULL)
            line += "null";
        else if (e.GetType() == KEP_MIDI_NOTE_ON)
            line += "on:" + std::to_string(e.GetByte(1)) + ':' + std::to_string(e.GetByte(2));
        else if (e.GetType() == KEP_MIDI_NOTE_OFF)
            line += "off:" + std::to_string(e.GetByte(1));
        else
            line += "other";
        lines.push_back(line);
    }
    return lines;
}

// Gives tick and length of the notes only; pitch is not part of the pair, and other kinds are
// passed over.
std::vector<std::pair<int32_t, int32_t>> Notes(const CRynMusicTrack& track) {
    std::vector<std::pair<int32_t, int32_t>> notes;
    for (int i = 0; i < track.GetCount(); ++i) {
        if (track.GetTypeAt(i) == RYN_MUSIC_NOTE)
            notes.emplace_back(track.GetTime(i), track.GetEvent(i)->GetInt(0));
    }
    return notes;
}

TEST(RynMusicTrackMidi, NoteOffsMergeBeforeTheEventsOfTheirTick) {
    CRynMusicTrack track;
    AddNote(track, 0, 60, 100);
    AddNote(track, 50, 60, 100);
    AddNote(track, 150, 64, 10);
    CKepMidiTrack midi;
    // The first note would last until 100, but pitch 60 starts again at 50, so its off moves to 50
    // and comes ahead of the new on. The second ends at 50 + 100 = 150, again ahead of the on at
    // that tick.
    track.WriteMidiTrack(midi, 0, KEP_NONE, RYN_MIDI_MODE_FILE);
    EXPECT_EQ(Raw(midi), (std::vector<std::string>{"0:on:60:100", "50:off:60", "50:on:60:100", "150:off:60",
                                                   "150:on:64:100", "160:off:64"}));
}

TEST(RynMusicTrackMidi, EndTickCutsNotesAndHoldsEmptyTracks) {
    CRynMusicTrack track;
    AddNote(track, 90, 60, 20);
    CKepMidiTrack midi;
    // The note would end at 90 + 20 = 110; the end tick 96 pulls its off forward.
    track.WriteMidiTrack(midi, 0, 96, RYN_MIDI_MODE_FILE);
    EXPECT_EQ(Raw(midi), (std::vector<std::string>{"90:on:60:100", "96:off:60"}));
    CRynMusicTrack empty;
    // The same MIDI track is written again: the earlier two events are gone, and a single null
    // event marks the end tick.
    empty.WriteMidiTrack(midi, 0, 96, RYN_MIDI_MODE_FILE);
    EXPECT_EQ(Raw(midi), (std::vector<std::string>{"96:null"}));
}

TEST(RynMusicTrackMidi, ReadingJoinsNoteOnAndOff) {
    CKepMidiTrack midi;
    CKepMidiEvent e;
    midi.Insert(0, e.SetNoteOn(0, 60, 90), false);
    midi.Insert(48, e.SetNoteOff(0, 60, 0), false);
    // Pitch 60 was already closed at 48, so this second off must not stretch the note; its length
    // stays 48.
    midi.Insert(60, e.SetNoteOff(0, 60, 0), false);
    // Controllers 7 and 39 are the high and low seven bits of the volume. Together they become one
    // event with 100 * 128 + 5 = 12805.
    midi.Insert(70, e.SetController(0, 7, 100), false);
    midi.Insert(70, e.SetController(0, 39, 5), false);
    midi.Insert(80, e.SetNoteOn(1, 62, 90), false);
    CRynMusicTrack track;
    CRynMusicTrack leftovers;
    EXPECT_EQ(track.ReadMidiTrack(midi, 0, 1000, &leftovers), 1);
    EXPECT_EQ(leftovers.GetCount(), 1);
    EXPECT_EQ(Notes(track), (std::vector<std::pair<int32_t, int32_t>>{{0, 48}}));
    const int volume = track.FindType(RYN_MUSIC_CHAN_VOLUME, 0, true);
    ASSERT_NE(volume, KEP_NONE);
    EXPECT_EQ(track.GetEvent(volume)->GetWord(0), 12805);
}

TEST(RynMusicTrackMidi, NoteOffAtTheEndClosesTheOpenNote) {
    CKepMidiTrack midi;
    CKepMidiEvent e;
    midi.Insert(0, e.SetNoteOn(0, 60, 90), false);
    midi.Insert(96, e.SetNoteOn(0, 64, 90), false);
    midi.Insert(192, e.SetNoteOff(0, 60, 0), false);
    // A note-on with velocity 0 counts as a release, so pitch 64 gets the length 192 - 96 = 96,
    // although the release falls exactly on the end tick.
    midi.Insert(192, e.SetNoteOn(0, 64, 0), false);
    midi.Insert(192, e.SetNoteOff(0, 67, 0), false);
    CRynMusicTrack track;
    CRynMusicTrack leftovers;
    // Only the note-off of a pitch that never sounded is left over.
    EXPECT_EQ(track.ReadMidiTrack(midi, 0, 192, &leftovers), 1);
    EXPECT_EQ(leftovers.GetCount(), 1);
    EXPECT_EQ(Notes(track), (std::vector<std::pair<int32_t, int32_t>>{{0, 192}, {96, 96}}));
}

TEST(RynMusicTrackOps, CropModes) {
    // Mode 0 keeps only notes that lie wholly inside the range, mode 1 trims them to it, and mode
    // 2 keeps a note that starts before the end at full length. With end 100, the note at 60 with
    // length 80 is dropped, cut to 40, or left at 80. With start 100 in mode 1, it becomes a note
    // at 100 with the remaining 140 - 100 = 40. KEP_NONE leaves that side open.
    struct Case {
        int mode;
        int32_t start;
        int32_t end;
        std::vector<std::pair<int32_t, int32_t>> notes;
    };
    for (const Case& c : {Case{0, KEP_NONE, 100, {{0, 50}}}, Case{1, KEP_NONE, 100, {{0, 50}, {60, 40}, {90, 10}}},
                          Case{2, KEP_NONE, 100, {{0, 50}, {60, 80}, {90, 40}}},
                          Case{1, 100, KEP_NONE, {{100, 40}, {100, 30}}}, Case{0, 100, KEP_NONE, {}}}) {
        // Crop changes the track in place, so each case needs a fresh one.
        CRynMusicTrack track;
        AddNote(track, 0, 60, 50);
        AddNote(track, 60, 62, 80);
        AddNote(track, 90, 64, 40);
        track.Crop(c.start, c.end, c.mode);
        EXPECT_EQ(Notes(track), c.notes) << "mode " << c.mode << " start " << c.start;
    }
}

TEST(RynMusicTrackOps, TransposeFoldsOneOctave) {
    CRynMusicTrack track;
    AddNote(track, 0, 5, 10);
    AddNote(track, 0, 120, 10);
    // A shift of more than an octave is refused: it returns 0 and leaves the pitches alone, as the
    // 5 checked below shows.
    EXPECT_EQ(track.Transpose(13), 0);
    // 5 - 12 = -7 leaves the pitch range and is folded up an octave to 5, while 120 becomes 108.
    // Shifting by 12 afterwards brings 108 back to 120.
    EXPECT_EQ(track.Transpose(-12), 2);
    EXPECT_EQ(track.GetEvent(0)->GetByte(1), 5);
    EXPECT_EQ(track.Transpose(12), 2);
    EXPECT_EQ(track.GetEvent(1)->GetByte(1), 120);
}

TEST(RynMusicTrackOps, StatesStatisticsAndTexts) {
    CRynMusicTrack track;
    CKepEventKernel e;
    e.SetType(RYN_MUSIC_CHAN_VOLUME);
    // The same kernel is reused for the three values, so the checks rely on Insert keeping the
    // value it had at the call.
    for (auto [tick, value] : std::vector<std::pair<int32_t, uint16_t>>{{0, 100}, {50, 300}, {100, 200}}) {
        e.SetWord(0, value);
        track.Insert(tick, &e, false);
    }
    AddNote(track, 10, 60, 5);
    AddNote(track, 20, 72, 50, 1);
    AddNote(track, 30, 64, 50);
    CKepEventState state(false);
    // Tick 99 lies before the change to 200 at 100, so the value set at 50 still holds.
    track.CaptureStateAt(&state, 99, nullptr);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 300);
    track.CaptureMaxState(&state, nullptr);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 300);
    track.CaptureFirstState(&state, nullptr);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 100);
    // Notes are not captured, although the track holds three of them.
    EXPECT_EQ(state.Find(RYN_MUSIC_NOTE), nullptr);

    RynNoteStats stats;
    CKepMidiMap pitches;
    // The note of length 5 is under the limit of 10 and the one with velocity 1 is skipped too,
    // which leaves only pitch 64. The three volume events are the others.
    track.GetNoteStats(stats, pitches, 10, true);
    EXPECT_EQ(stats.counted, 1);
    EXPECT_EQ(stats.skipped, 2);
    EXPECT_EQ(stats.others, 3);
    EXPECT_EQ(stats.lowest, 64);
    EXPECT_EQ(pitches.GetAt(64), 1);

    e.SetType(RYN_MUSIC_MARKER);
    e.SetDataString("  Verse");
    track.Insert(0, &e, false);
    e.SetDataString("Chorus ");
    track.Insert(40, &e, false);
    // Texts are trimmed and joined with a line break in tick order. This call also takes the
    // markers out of the track, so the search after it finds none.
    EXPECT_EQ(track.CollectTexts(RYN_MUSIC_MARKER, false, true), "Verse\r\nChorus");
    EXPECT_EQ(track.FindType(RYN_MUSIC_MARKER, 0, true), KEP_NONE);

    RynSetDefaultControllerState(state);
    ASSERT_EQ(state.GetCount(), 18);
    EXPECT_EQ(state.GetAt(0)->GetType(), RYN_MUSIC_ALL_NOTE_OFF);
    EXPECT_EQ(state.GetAt(17)->GetType(), RYN_MUSIC_PAN);
    EXPECT_EQ(state.GetWord(RYN_MUSIC_EXPRESSION, 0), 16383);
    // Emptied first, so that the event at index 0 can only come from the inserted state.
    track.RemoveAll();
    track.InsertState(0, &state);
    EXPECT_EQ(track.GetTypeAt(0), RYN_MUSIC_ALL_NOTE_OFF);
}

TEST(RynMusicTrackDump, ListsOneLinePerEventUnderTheHeading) {
    CRynMusicTrack track;
    CRynMusicEvent event;
    track.Insert(0, event.SetVoice(25), false);
    track.Insert(0, event.SetReverb(40), false);
    track.Insert(480, event.SetVoice(40), false);
    const std::string rule(60, '=');
    std::string header;
    RynDumpHeader(header, nullptr);
    EXPECT_EQ(header, rule + "\r\n   Tick   Event      Params             Comment\r\n" + rule + "\r\n");

    // A repeated tick is left blank; programs are named by the namer, or by number without one.
    const auto names = [](int program) { return program == 25 ? std::string("Steel Guitar") : std::string(); };
    std::string named;
    // The namer knows only 25, and its name is printed in lower case. For 40 it returns an empty
    // string, so that line has no braces.
    track.Dump(named, 0, false, names);
    EXPECT_EQ(named, "      0   Voice      25                 {steel guitar}\r\n"
                     "          Reverb     40                 \r\n"
                     "    480   Voice      40                 \r\n");
    std::string plain;
    track.Dump(plain, 0, false);
    EXPECT_EQ(plain, "      0   Voice      25                 {25}\r\n"
                     "          Reverb     40                 \r\n"
                     "    480   Voice      40                 {40}\r\n");
}

}  // namespace

namespace {

TEST(RynMusicTrackMidi, DefaultStateAsMidiMessages) {
    CKepEventState state(false);
    RynSetDefaultControllerState(state);
    CRynMusicTrack track;
    track.SetInitialState(&state);
    // With null, the state given to SetInitialState is inserted.
    track.InsertState(0, nullptr);
    CKepMidiTrack midi;
    track.WriteMidiTrack(midi, 3, KEP_NONE, RYN_MIDI_MODE_FILE);
    // Controllers 123 and 121, the bend range as four RPN messages, the bend centre, ...
    ASSERT_GE(midi.GetCount(), 8);
    EXPECT_EQ(midi.GetEvent(0)->GetByte(1), 123);
    EXPECT_EQ(midi.GetEvent(1)->GetByte(1), 121);
    EXPECT_EQ(midi.GetEvent(2)->GetByte(1), 100);
    // The channel passed to WriteMidiTrack ends up in byte 0 of the message.
    EXPECT_EQ(midi.GetEvent(0)->GetByte(0), 3);
    // Pan is the last entry of the default state, and its low half goes out last, on controller 10
    // + 32 = 42.
    EXPECT_EQ(midi.GetEvent(midi.GetCount() - 1)->GetByte(1), 42);
}

}  // namespace
