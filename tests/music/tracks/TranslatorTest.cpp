/*
 * Checks how a melody's notes are translated when the scale under them changes, how loose tracks
 * are imported, and which changes in sounding pitches a melody reports. The translation tests
 * start with a single pitch map, then build a translator from old and new scale tracks and apply
 * it to a source cell, and last send the same change through a melody's refresh passes. In the
 * import tests Reset fills an array from a track, writes the layout it found into a kernel and
 * returns how many events it did not take, listing them in a sink track if one is given.
 */
#include <gtest/gtest.h>

#include "framework/foundation/KepEventState.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynPartRecord.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPitchArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynHarmonyChange.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynScaleArray.h"
#include "music/tracks/RynTranslator.h"
#include "TrackFixtures.h"

using namespace tracktest;

namespace {

using Translator = FaultFreeTest;
using TrackImport = FaultFreeTest;

constexpr uint32_t kScaleCMajor = 0xAD500001;
constexpr uint32_t kScaleGMajor = 0xAD500008;
constexpr uint32_t kFMajorScale = 0xAD500006;

// The target scale and range come first, then the source. A pitch is read as a source step plus an
// alteration: 61 is the first step raised by 1, so it becomes 67 + 1 = 68. 128 is one past the
// highest MIDI note and marks a pitch without a translation.
TEST_F(Translator, PitchMapKeepsScaleStepsAndFoldsIntoTheRange) {
    CKepMidiMap map;
    RynBuildPitchMap(map, kScaleGMajor, 60, 72, kScaleCMajor, 60, 72);
    EXPECT_EQ(map.GetAt(60), 67);  // C, the first step, to G
    EXPECT_EQ(map.GetAt(64), 71);  // E, the third step, to B
    EXPECT_EQ(map.GetAt(61), 68);  // C sharp keeps its alteration above the step
    EXPECT_EQ(map.GetAt(59), 128);  // below the source range
    // Without a target scale even a pitch inside the source range gets 128, and the 67 from the
    // first build must not survive in the reused map.
    RynBuildPitchMap(map, 0, 60, 72, kScaleCMajor, 60, 72);
    EXPECT_EQ(map.GetAt(60), 128);
}

// Scale tracks of two bars: C major throughout, and C major then G major (the new line).
struct ScaleChange {
    CRynScaleArray before;
    CRynScaleArray after;
    ScaleChange() {
        AddCell(before, 2 * kBar, 0, {{0, Scale(kScaleCMajor)}});
        AddCell(after, kBar, 0, {{0, Scale(kScaleCMajor)}});
        AddCell(after, kBar, 0, {{0, Scale(kScaleGMajor)}});
    }
};

TEST_F(Translator, NotesCrossingAChangeByChangeMode) {
    ScaleChange lines;
    CRynTranslator translator;
    // Build takes the old scale and range before the new ones, the reverse of RynBuildPitchMap.
    // The new scale changes at tick 1920, which gives two slots.
    translator.Build(0, 2 * kBar, lines.before, 60, 72, lines.after, 60, 72);
    ASSERT_EQ(translator.GetSlotCount(), 2);
    EXPECT_FALSE(translator.IsNeutral());
    CRynMelodyArray shape;
    // The note at 1440 ends at 2400 and so crosses the change at 1920; the one at 0 ends before
    // it.
    auto source = Cell(shape, 2 * kBar, 0, {{1440, Note(960, 64)}, {0, Note(480, 60)}});
    struct Case {
        int mode;
        std::vector<std::string> events;
    };
    // Mode 0 lets the crossing note ring on for its 960 ticks, mode 1 cuts it at the change after
    // 1920 - 1440 = 480, and mode 2 also strikes the rest anew at 1920, with E, 64, turned into B,
    // 71.
    for (const Case& c : {Case{0, {"0/60", "1440/64"}}, Case{1, {"0/60", "1440/64"}},
                          Case{2, {"0/60", "1440/64", "1920/71"}}}) {
        auto target = Cell(shape, 2 * kBar);
        translator.Apply(*target, 0, *source, c.mode, false, true);
        CRynMelodyArray result;
        result.Add(*target);
        EXPECT_EQ(Events(result), c.events) << "mode " << c.mode;
        const int32_t firstLength = RynGetDuration(*target->GetEvent(target->FindTime(1440)));
        EXPECT_EQ(firstLength, c.mode == 0 ? 960 : 480) << "mode " << c.mode;
    }
}

// The note runs from 960 to 4960 and crosses the changes at 1920 and 3840. The last two scale
// values differ, so there are three slots, but the pitch is the same in both and those parts must
// end as one note of 4960 - 1920 = 3040 ticks.
TEST_F(Translator, RetriggeredPartsOfOnePitchJoinAgain) {
    CRynScaleArray before;
    AddCell(before, 3 * kBar, 0, {{0, Scale(kScaleCMajor)}});
    CRynScaleArray after;
    AddCell(after, kBar, 0, {{0, Scale(kScaleCMajor)}});
    AddCell(after, kBar, 0, {{0, Scale(kFMajorScale)}});
    AddCell(after, kBar, 0, {{0, Scale(kFMajorScale | 0x00080000)}});
    CRynTranslator translator;
    translator.Build(0, 3 * kBar, before, 60, 72, after, 60, 72);
    ASSERT_EQ(translator.GetSlotCount(), 3);
    CRynMelodyArray shape;
    auto source = Cell(shape, 3 * kBar, 0, {{960, Note(4000, 62)}});
    auto target = Cell(shape, 3 * kBar);
    translator.Apply(*target, 0, *source, 2, false, true);
    ASSERT_EQ(target->GetCount(), 2);
    EXPECT_EQ(target->GetTime(1), kBar);
    EXPECT_EQ(RynGetDuration(*target->GetEvent(1)), 4000 - 960);
}

TEST_F(Translator, MelodyFollowsOnlyTheScalePass) {
    ScaleChange lines;
    CRynMelodyArray melody;
    AddCell(melody, 2 * kBar, 0, {{0, Note(480, 60)}, {kBar, Note(480, 60)}});
    RynPartRecord part;
    part.trackId = 0x400;
    CRynSegmentEvent builder;
    part.rangeSetting = *builder.MakeNoteRange(60, 72);
    RynHarmonyChange change;
    change.pass = 0;
    change.span = {0, 2 * kBar};
    // The change holds plain pointers, so the part and both scale tracks must stay alive while it
    // is in use.
    change.part = &part;
    change.harmony = &lines.after;
    change.oldHarmony = &lines.before;
    EXPECT_TRUE(melody.RefreshFromContext(change).IsNone());
    change.pass = 1;
    // A test run returns the range but leaves the notes alone. It has to precede the real run,
    // which moves the second bar's 60 to 67.
    change.test = 1;
    EXPECT_EQ(melody.RefreshFromContext(change), (KepRange{0, 2 * kBar}));
    EXPECT_EQ(Events(melody), (std::vector<std::string>{"0/60", "1920/60"}));
    change.test = 0;
    EXPECT_EQ(melody.RefreshFromContext(change), (KepRange{0, 2 * kBar}));
    EXPECT_EQ(Events(melody), (std::vector<std::string>{"0/60", "1920/67"}));
}

TEST_F(TrackImport, DrumKitInOrderOfUse) {
    CRynMusicTrack events;
    CKepEventKernel note;
    note.SetType(RYN_MUSIC_NOTE);
    note.SetInt(0, 60);
    note.SetByte(2, 100);
    int32_t tick = 0;
    // Drum 38 comes twice, so the kit must list it once, at its first use, while all four strikes
    // are kept.
    for (uint8_t drum : {38, 36, 38, 42}) {
        note.SetByte(1, drum);
        events.Insert(tick, &note, false);
        tick += 480;
    }
    CKepEventKernel other;
    other.SetType(RYN_MUSIC_CHAN_VOLUME);
    events.Insert(0, &other, false);
    CRynDrumArray drums;
    CKepEventKernel kit;
    CRynMusicTrack sink;
    // The volume event is the one not taken, and it lands in the sink.
    EXPECT_EQ(drums.Reset(&kit, &events, kRes, kBar, false, &sink), 1);
    EXPECT_EQ(kit.GetDataArray(), (std::vector<uint8_t>{38, 36, 42}));
    EXPECT_EQ(drums.CountEvents(KepNoneRange), 4);
    EXPECT_EQ(sink.GetCount(), 1);

    CRynMelodyArray melody;
    CKepEventKernel range;
    // The sink holds no notes, so the melody import falls back to the range 48 to 72.
    melody.Reset(&range, &sink, kRes, kBar, false, nullptr);
    EXPECT_EQ(range.GetByte(0), 48);
    EXPECT_EQ(range.GetByte(1), 72);
}

TEST_F(TrackImport, LyricWordsShareTheLyricsLength) {
    CRynMusicTrack events;
    CKepEventKernel lyric;
    lyric.SetType(RYN_MUSIC_LYRIC);
    // Eleven characters at 7 a quarter last 11 * 480 / 7 = 754 ticks. The blank counts with
    // "hello", which gets 754 * 6 / 11 = 411, and "world" gets the other 343.
    lyric.SetDataString("hello world");
    events.Insert(0, &lyric, false);
    CKepEventKernel controller;
    controller.SetType(RYN_MUSIC_MOD_WHEEL);
    events.Insert(100, &controller, false);
    lyric.SetDataString("next");
    // This lyric has 5 ticks before the next one, and "too close" has 3, so neither finds room.
    events.Insert(960, &lyric, false);
    lyric.SetDataString("too close");
    events.Insert(965, &lyric, false);
    lyric.SetDataString("end");
    events.Insert(968, &lyric, false);
    CRynLyricArray lyrics;
    CKepEventKernel layout;
    CRynMusicTrack sink;
    const int notTaken = lyrics.Reset(&layout, &events, kRes, 2 * kBar, false, &sink);
    const CRynSegment& cell = *lyrics.GetAt(0);
    ASSERT_EQ(cell.GetCount(), 3);
    EXPECT_EQ(cell.GetTime(0), 0);
    EXPECT_EQ(RynGetDuration(*cell.GetEvent(0)), 411);
    EXPECT_EQ(cell.GetTime(1), 411);
    EXPECT_EQ(RynGetDuration(*cell.GetEvent(1)), 343);
    // The last lyric, with nothing after it, keeps its natural length: 3 letters at 7 a quarter.
    EXPECT_EQ(cell.GetTime(2), 968);
    EXPECT_EQ(cell.GetEvent(2)->GetDataString(), "end");
    EXPECT_EQ(RynGetDuration(*cell.GetEvent(2)), 206);
    // The lyrics dropped for lack of room are listed with the controller, not only counted.
    ASSERT_EQ(sink.GetCount(), 3);
    EXPECT_EQ(sink.GetEvent(1)->GetDataString(), "next");
    EXPECT_EQ(sink.GetEvent(2)->GetDataString(), "too close");
    EXPECT_EQ(notTaken, 3);  // the controller, "next" and "too close"
    EXPECT_EQ(layout.GetLong(0), 7);
}

// Blanks in a row inside one lyric separate its words once: no empty syllable is made between
// them, and the blanks go with the word before them, as a single blank does.
TEST_F(TrackImport, LyricBlanksInARowMakeNoEmptySyllable) {
    CRynMusicTrack events;
    CKepEventKernel lyric;
    lyric.SetType(RYN_MUSIC_LYRIC);
    lyric.SetDataString("hello   world");
    events.Insert(0, &lyric, false);
    lyric.SetDataString("next");
    events.Insert(1920, &lyric, false);
    CRynLyricArray lyrics;
    CKepEventKernel layout;
    lyrics.Reset(&layout, &events, kRes, 2 * kBar, false, nullptr);
    const CRynSegment& cell = *lyrics.GetAt(0);
    std::vector<std::string> texts;
    // Stopping at 1920 keeps "next" out of the list.
    for (int i = 0; i < cell.GetCount() && cell.GetTime(i) < 1920; ++i)
        texts.push_back(cell.GetEvent(i)->GetDataString());
    ASSERT_EQ(texts, (std::vector<std::string>{"hello", "world"}));
    // 13 bytes at seven a quarter: w = MulDiv(13, 480, 7) = 891; "hello" and its three blanks
    // take 8 of the 13 characters, "world" the rest.
    EXPECT_EQ(RynGetDuration(*cell.GetEvent(0)), 548);
    EXPECT_EQ(cell.GetTime(1), 548);
    EXPECT_EQ(RynGetDuration(*cell.GetEvent(1)), 343);
}

}  // namespace

namespace {

using SoundingChanges = FaultFreeTest;

// Held pitches were already sounding; struck ones start at that tick. At 480 the end of 64 leaves
// 60 held, and at 960 both lists are empty. The release of 67 at 1300 adds no entry.
TEST_F(SoundingChanges, StrikesAndReleases) {
    CRynMelodyArray melody;
    AddCell(melody, kBar, 0, {{0, Note(480, 64)}, {0, Note(960, 60)}, {1200, Note(100, 67)}});
    AddCell(melody, kBar, 1);
    std::vector<std::string> changes;
    const auto text = [](const CRynPitchArray& pitches) {
        std::string s;
        for (uint8_t p : pitches.GetByteArray())
            s += (s.empty() ? "" : " ") + std::to_string(p);
        return s;
    };
    melody.CollectSoundingChanges([&](int32_t tick, const CRynPitchArray& held, const CRynPitchArray& struck) {
        changes.push_back(std::to_string(tick) + " [" + text(held) + "] [" + text(struck) + "]");
    });
    EXPECT_EQ(changes, (std::vector<std::string>{"0 [] [60 64]", "480 [60] []", "960 [] []", "1200 [] [67]"}));

    CRynMelodyArray empty;
    AddCell(empty, kBar);
    changes.clear();
    // A cell without notes still gives one call, at tick 0 with both lists empty.
    empty.CollectSoundingChanges([&](int32_t tick, const CRynPitchArray& held, const CRynPitchArray& struck) {
        changes.push_back(std::to_string(tick) + " [" + text(held) + "] [" + text(struck) + "]");
    });
    EXPECT_EQ(changes, (std::vector<std::string>{"0 [] []"}));
}

}  // namespace
