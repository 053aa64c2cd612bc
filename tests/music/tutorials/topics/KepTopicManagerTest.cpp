/*
 * Checks the topic manager against small libraries built in memory. A test adds topics, sounds,
 * images or resources to a TopicFixture, calls Build() for the exports and makes a
 * CKepTopicManager from them. Some queries take a topic's index and others its number, and the two
 * differ. NotesOf turns a built MIDI stream back into notes for the sound test, while SmallLibrary
 * supplies the seven topics that the range, search and damage tests share. The exports read the
 * fixture's block, so the fixture must outlive their use.
 */
#include "AssertCapture.h"
#include "TopicFixture.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
struct StreamNote {
    uint32_t time;
    uint8_t status;
    uint8_t pitch;
    uint8_t velocity;
};

// The note ons and offs of a built stream, with their absolute times.
std::vector<StreamNote> NotesOf(const CKepMidiStream& stream)
{
    std::vector<StreamNote> notes;
    const uint32_t* words = stream.GetBuffer();
    const size_t count = stream.GetBufferSize() / 4;
    uint32_t time = 0;
    // An event starts with two words, a delta time and the event itself, so the loop stops when
    // fewer than two are left.
    for (size_t i = 0; i + 1 < count;) {
        // The delta counts for skipped events too; otherwise the notes after them would come out
        // too early.
        time += words[i];
        const uint32_t event = words[i + 1];
        i += 2;
        if ((event >> 24) == 0x80) {
            // The low 24 bits give the data length in bytes, padded to whole words: 5 bytes take
            // (5 + 3) / 4 = 2 words.
            i += ((event & 0xFFFFFF) + 3) / 4;
            continue;
        }
        if ((event >> 24) != 0)
            continue;
        const auto status = static_cast<uint8_t>(event & 0xFF);
        // The mask drops the channel and the bit that tells 0x80 from 0x90, so note offs and note
        // ons pass on any channel, while 0xB0 gives 0xA0 and is left out.
        if ((status & 0xE0) == 0x80)
            notes.push_back({time, status, static_cast<uint8_t>((event >> 8) & 0x7F), static_cast<uint8_t>((event >> 16) & 0x7F)});
    }
    return notes;
}

// A cover, two tutorials of two topics each, and a top-level topic that is no tutorial.
KepTheoryExports SmallLibrary(TopicFixture& fixture)
{
    // An entry reads title, number, top-level flag, tutorial flag. The order of the calls sets the
    // indexes 0 to 6 in the range test, so a topic inserted here shifts its tables.
    fixture.AddTopic("Home|0|1|0", "\xA9" "Cover\r\n");
    fixture.AddTopic("Chords|100|1|1", "About chords.\r\n");
    fixture.AddTopic("Scales|105|0|0", "Scales and SCALE are here.\r\n");
    fixture.AddTopic("Rescale|106|0|0", "Rescale only.\r\n@scale\r\n");
    fixture.AddTopic("Intervals|300|1|1", "x@scale\r\n");
    fixture.AddTopic("Thirds|305|0|0", "Thirds.\r\n");
    fixture.AddTopic("Glossary|900|1|0", "Words.\r\n");
    return fixture.Build();
}
} // namespace

TEST(KepTopicManager, ReadsTopicEntriesFieldByField)
{
    TopicFixture fixture;
    fixture.AddTopic("Scales|105|0|0", "");
    fixture.AddTopic("Intervals|300|1|1", "");
    // Neither "01" nor "yes" sets a flag, though "1" does. A number that does not parse, as in the
    // next entry, reads as 0.
    fixture.AddTopic("Odd flags|7|01|yes", "");
    fixture.AddTopic("No number|abc", "");
    CKepTopicManager manager(fixture.Build());

    struct Row {
        const char* title;
        int32_t number;
        bool top;
        bool tutorial;
    };
    const Row rows[] = {{"Scales", 105, false, false}, {"Intervals", 300, true, true}, {"Odd flags", 7, false, false},
                        {"No number", 0, false, false}};
    ASSERT_EQ(manager.GetTopicCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        std::string title;
        ASSERT_TRUE(manager.FormatTopicTitle(title, rows[i].number, 0));
        EXPECT_EQ(title, rows[i].title);
        EXPECT_EQ(manager.GetTopicNumber(i), rows[i].number);
        EXPECT_EQ(manager.IsTopLevelTopic(i), rows[i].top);
        EXPECT_EQ(manager.IsTutorialTopic(i), rows[i].tutorial);
    }
}

TEST(KepTopicManager, FormatsTitlesWithTutorialNumbers)
{
    TopicFixture fixture;
    fixture.AddTopic("Scales|105|0|0", "");
    fixture.AddTopic("Intervals|300|1|1", "");
    fixture.AddTopic("Intro|5|0|0", "");
    CKepTopicManager manager(fixture.Build());
    struct Row {
        int32_t number;
        int numbering;
        const char* title;
    };
    // Number 105 splits into tutorial 105 / 100 = 1 and topic 105 % 100 = 5, shown as (1.5) under
    // numbering 2 but not under 1. Heading 300 has no topic part and shows (3) under both. Topic 5
    // lies below 100, so it has no tutorial number to show.
    const Row rows[] = {{105, 0, "Scales"},         {105, 1, "Scales"},    {105, 2, "(1.5)  Scales"},
                        {300, 0, "Intervals"},      {300, 1, "(3)  Intervals"}, {300, 2, "(3)  Intervals"},
                        {5, 2, "Intro"}};
    for (const Row& row : rows) {
        std::string title;
        ASSERT_TRUE(manager.FormatTopicTitle(title, row.number, row.numbering));
        EXPECT_EQ(title, row.title) << row.number << " numbering " << row.numbering;
    }
    std::string title;
    EXPECT_FALSE(manager.FormatTopicTitle(title, 999, 2));
}

TEST(KepTopicManager, TopicTextEndsInALineFeedAndStopsAtAZeroByte)
{
    TopicFixture fixture;
    fixture.AddTopic("A|1|0|0", "Line\r\n");
    fixture.AddTopic("B|2|0|0", "abc");
    fixture.AddTopic("C|3|0|0", std::string("ab\0cd", 5));
    fixture.AddTopic("D|4|0|0", "");
    CKepTopicManager manager(fixture.Build());
    std::string text;
    ASSERT_TRUE(manager.LoadTopicText(text, 1));
    EXPECT_EQ(text, "Line\r\n");
    ASSERT_TRUE(manager.LoadTopicText(text, 2));
    // The last byte gives way to a line feed, so "abc" loses its c; "Line\r\n" already ends in one
    // and comes out unchanged.
    EXPECT_EQ(text, "ab\n");
    ASSERT_TRUE(manager.LoadTopicText(text, 3));
    // The text is cut at the zero byte, so the line feed at its far end does not show.
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(manager.LoadTopicText(text, 4));
    EXPECT_FALSE(manager.LoadTopicText(text, 77));
}

TEST(KepTopicManager, FindsTheTutorialOfATopicAndThePrintRanges)
{
    TopicFixture fixture;
    CKepTopicManager manager(SmallLibrary(fixture));
    // index:          0 cover, 1 Chords, 2 Scales, 3 Rescale, 4 Intervals, 5 Thirds, 6 Glossary
    const int32_t starts[] = {0, 1, 1, 1, 4, 4, 6};
    // A range ends just before the next tutorial heading, or at the last topic. Glossary is
    // top-level but no tutorial: it starts a range of its own at 6, yet does not end that of
    // Intervals, which runs from 4 to 6.
    const int32_t ends[] = {0, 3, 3, 3, 6, 6, 6};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(manager.GetTutorialStart(i), starts[i]) << i;
        EXPECT_EQ(manager.GetTutorialEnd(i), ends[i]) << i;
    }
    // Scope 0 is the topic alone, 1 its tutorial and 2 the whole library, with both ends
    // inclusive. For scope 2 the last argument decides about the cover: true starts at 1, false at
    // 0.
    EXPECT_EQ(manager.GetRangeStart(105, 0, true), 2);
    EXPECT_EQ(manager.GetRangeEnd(105, 0), 2);
    EXPECT_EQ(manager.GetRangeStart(105, 1, true), 1);
    EXPECT_EQ(manager.GetRangeEnd(105, 1), 3);
    EXPECT_EQ(manager.GetRangeStart(105, 2, true), 1);
    EXPECT_EQ(manager.GetRangeStart(105, 2, false), 0);
    EXPECT_EQ(manager.GetRangeEnd(105, 2), 6);
    EXPECT_EQ(manager.FindTopic(12345), KEP_NONE);
}

TEST(KepTopicManager, SearchMatchesThePhraseAtWordStartsOnly)
{
    struct Row {
        const char* text;
        const char* phrase;
        bool match;
    };
    // A letter or digit just before the phrase blocks the match, the accented \xE9 included. '@'
    // or '\xA9' at the start of a line marks a picture name, which is not searched; after an X the
    // '@' is plain punctuation.
    const Row rows[] = {
        {"SCALES", "SCALE", true},         {"THE SCALE", "SCALE", true},       {"RESCALE", "SCALE", false},
        {"RESCALE, SCALE", "SCALE", true}, {"@SCALE", "SCALE", false},         {"X\n@SCALE", "SCALE", false},
        {"X@SCALE", "SCALE", true},        {"\xA9SCALE", "SCALE", false},      {"MINOR SCALE", "MINOR SCALE", true},
        {"2SCALE", "SCALE", false},        {"\xE9SCALE", "SCALE", false},      {"ANY", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CKepTopicManager::MatchSearchText(row.text, row.phrase), row.match) << row.text << " / " << row.phrase;
    // The bytes are Windows-1252, where the capital of \xFF lies at \x9F and not 0x20 below it, as
    // \xC9 does for \xE9.
    EXPECT_EQ(CKepTopicManager::UpperCase("caf\xE9 \xFF"), "CAF\xC9 \x9F");

    TopicFixture fixture;
    CKepTopicManager manager(SmallLibrary(fixture));
    std::vector<int32_t> found;
    ASSERT_TRUE(manager.SearchTopics(found, "scale"));
    // Scales by its title and text, Intervals by 'x@scale'; Rescale only by its own line '@scale'.
    EXPECT_EQ(found, (std::vector<int32_t>{105, 300}));
    // found still holds two numbers from the search before, so this also shows that a failed
    // search clears it.
    EXPECT_FALSE(manager.SearchTopics(found, "nothing like this"));
    EXPECT_TRUE(found.empty());
}

TEST(KepTopicManager, SoundEntriesNeedANumberAndAKind)
{
    TopicFixture fixture;
    fixture.AddTopic("A|1|0|0", "");
    // An entry reads number, then kind: 1 is a note list, 0 a recording. Sound 13 lacks the kind,
    // so it is no note list although its data is the same as that of 12.
    fixture.AddSound("12|1", "78,0,60,0,0,0,0,100,0,500\r\n");
    fixture.AddSound("13", "78,0,60,0,0,0,0,100,0,500\r\n");
    fixture.AddSound("x|1", "78,0,60,0,0,0,0,100,0,500\r\n");
    fixture.AddSound("14|0", "");
    fixture.AddSound("70001|1", "78,0,62,0,0,0,0,100,0,500\r\n");
    CKepTopicManager manager(fixture.Build());
    EXPECT_TRUE(manager.IsNoteListSound(12));
    EXPECT_FALSE(manager.IsNoteListSound(13));
    EXPECT_FALSE(manager.IsNoteListSound(14));
    // Numbers are kept in 16 bits: 70001 is sound 4465.
    EXPECT_TRUE(manager.IsNoteListSound(70001 & 0xFFFF));
    std::string text;
    EXPECT_TRUE(manager.LoadSoundText(text, 12));
    EXPECT_FALSE(manager.LoadSoundText(text, 14));
    manager.PlayWaveSound(14);  // no wave player: nothing happens
}

TEST(KepTopicManager, NoteListsBecomeMillisecondStreams)
{
    TopicFixture fixture;
    fixture.AddTopic("A|1|0|0", "");
    // Of the ten fields the second is the start, the third the pitch, the seventh the part, the
    // eighth the velocity and the last the length. The nine-field line and the blank one drop out,
    // which leaves two notes with an on and an off each.
    fixture.AddSound("1|1", "78,0,60,0,0,0,0,100,0,500\r\n78,0,64,0,0,0,0,100,0\r\n\r\n78,600,67,0,0,0,1,90,0,200\r\n");
    fixture.AddSound("2|1", "67,0,60,1,89000000,0,0,100,0,300\r\n");
    fixture.AddSound("3|1", "83,0,60,0,AD500000,0,0,100,100,100\r\n");
    fixture.AddSound("4|1", "nothing that parses\r\n");
    CKepTopicManager manager(fixture.Build());

    CKepMidiStream stream;
    // The last two arguments are the channels of parts 0 and 1: 3 gives status 0x93 and 4 gives
    // 0x94.
    ASSERT_TRUE(manager.LoadSoundTrack(stream, 1, 16383, 20, 3, 4));
    EXPECT_EQ(stream.GetTicksPerQuarter(), 1000);
    EXPECT_EQ(stream.GetTempo(), 600);
    std::vector<StreamNote> notes = NotesOf(stream);
    ASSERT_EQ(notes.size(), 4u);
    // Middle C on channel A for half a second; the nine-field line plays nothing; part 1 on channel B.
    EXPECT_EQ(notes[0].time, 0u);
    EXPECT_EQ(notes[0].status, 0x93);
    EXPECT_EQ(notes[0].pitch, 60);
    EXPECT_EQ(notes[0].velocity, 100);
    EXPECT_EQ(notes[1].time, 500u);
    EXPECT_EQ(notes[1].pitch, 60);
    EXPECT_EQ(notes[2].time, 600u);
    EXPECT_EQ(notes[2].status, 0x94);
    EXPECT_EQ(notes[2].pitch, 67);

    // One line can stand for several notes: the 67 line gives a chord of three, the 83 line of
    // sound 3 a scale of eight.
    ASSERT_TRUE(manager.LoadSoundTrack(stream, 2, 16383, 20, 0, 1));
    std::vector<uint8_t> pitches;
    // In MIDI a note on with velocity 0 acts as a note off, so it does not count as a start.
    for (const StreamNote& note : NotesOf(stream))
        if ((note.status & 0xF0) == 0x90 && note.velocity > 0)
            pitches.push_back(note.pitch);
    EXPECT_EQ(pitches, (std::vector<uint8_t>{60, 64, 67}));

    ASSERT_TRUE(manager.LoadSoundTrack(stream, 3, 16383, 20, 0, 1));
    pitches.clear();
    for (const StreamNote& note : NotesOf(stream))
        if ((note.status & 0xF0) == 0x90 && note.velocity > 0)
            pitches.push_back(note.pitch);
    EXPECT_EQ(pitches, (std::vector<uint8_t>{60, 62, 64, 65, 67, 69, 71, 72}));

    // A listed sound whose text yields no notes still loads, and the notes of the sound before are
    // gone from the stream. The unlisted 99 fails.
    EXPECT_TRUE(manager.LoadSoundTrack(stream, 4, 16383, 20, 0, 1));
    EXPECT_TRUE(NotesOf(stream).empty());
    EXPECT_FALSE(manager.LoadSoundTrack(stream, 99, 16383, 20, 0, 1));
}

TEST(KepTopicManager, PicturesAndMarkersDecodeFromTheBlock)
{
    TopicFixture fixture;
    fixture.AddTopic("A|1|0|0", "");
    // The name comes first, then the hot spots, whose last number is the sound they play.
    fixture.AddImage("Staff|4,5,12|20,5,13", TopicFixture::Png(30, 10));
    fixture.AddImage("Broken", "not a picture");
    // Resource 6000 is the plain marker and 6001 the full-colour one, which this library leaves
    // out.
    fixture.AddResource(2, 6000, TopicFixture::Png(16, 16));
    CKepTopicManager manager(fixture.Build());
    EXPECT_EQ(manager.FindImage("Staff"), 0);
    EXPECT_EQ(manager.FindImage("staff"), KEP_NONE);
    std::string entry;
    ASSERT_TRUE(manager.LoadImageEntryByName(entry, "Staff"));
    EXPECT_EQ(entry, "Staff|4,5,12|20,5,13");
    KepBitmap bitmap;
    KepSize size;
    ASSERT_TRUE(manager.LoadImageBitmap(bitmap, size, "Staff"));
    EXPECT_EQ(size, (KepSize{30, 10}));
    // A name the library does not list is only not found.
    EXPECT_FALSE(manager.LoadImageBitmap(bitmap, size, "Missing"));
    ASSERT_TRUE(manager.LoadHotSpotBitmap(size, bitmap, false));
    EXPECT_EQ(size, (KepSize{16, 16}));
    // No full-colour marker named: none, and no fault.
    EXPECT_FALSE(manager.LoadHotSpotBitmap(size, bitmap, true));
    EXPECT_EQ(size, (KepSize{0, 0}));
    // A listed picture whose bitmap does not load is a damaged library (check 548).
    AssertCapture faults;
    // A nonzero size beforehand makes the reset to 0 by 0 on failure visible.
    size = {1, 1};
    EXPECT_FALSE(manager.LoadImageBitmap(bitmap, size, "Broken"));
    EXPECT_EQ(size, (KepSize{0, 0}));
    ASSERT_EQ(faults.Count(), 1u);
    EXPECT_EQ(faults.Faults()[0].rfind("A548@", 0), 0u) << faults.Faults()[0];
}

TEST(KepTopicManager, AMarkerTheLibraryNamesButDoesNotHoldIsAFault)
{
    TopicFixture fixture;
    fixture.AddTopic("A|1|0|0", "");
    fixture.AddResource(2, 6000, TopicFixture::Png(16, 16));
    fixture.AddResource(2, 6001, "not a picture");
    CKepTopicManager manager(fixture.Build());
    KepBitmap marker;
    KepSize size{1, 1};
    AssertCapture faults;
    EXPECT_FALSE(manager.LoadHotSpotBitmap(size, marker, true));
    EXPECT_EQ(size, (KepSize{0, 0}));
    ASSERT_EQ(faults.Count(), 1u);
    EXPECT_EQ(faults.Faults()[0].rfind("A755@", 0), 0u) << faults.Faults()[0];
    EXPECT_TRUE(manager.LoadHotSpotBitmap(size, marker, false));
    EXPECT_EQ(faults.Count(), 1u);
}

TEST(KepTopicManager, MissingOrDamagedLibraryLeavesEveryTableEmpty)
{
    const auto expectEmpty = [](const CKepTopicManager& manager) {
        EXPECT_FALSE(manager.HasLibrary());
        EXPECT_EQ(manager.GetTopicCount(), 0);
        // SmallLibrary has a topic with number 0, its cover, so a partly read table would show
        // here.
        EXPECT_EQ(manager.FindTopic(0), KEP_NONE);
        EXPECT_EQ(manager.FindTopic(105), KEP_NONE);
        std::vector<int32_t> found;
        EXPECT_FALSE(manager.SearchTopics(found, "scale"));
        KepSize size{1, 1};
        KepBitmap marker;
        EXPECT_FALSE(manager.LoadHotSpotBitmap(size, marker, false));
        EXPECT_EQ(size, (KepSize{0, 0}));
    };
    expectEmpty(CKepTopicManager(KepTheoryExports{}));

    // Damaged blocks: each one a different field gone wrong.
    const std::vector<std::function<void(std::string&)>> changes{
        [](std::string& block) { block[0] = 'X'; },                                     // magic
        [](std::string& block) { block[4] = 2; },                                       // version
        [](std::string& block) { block[8] = 40; block[9] = block[10] = block[11] = 0; },  // total size
        [](std::string& block) { block[12] = static_cast<char>(0xFF); block[13] = 0x7F; },  // entry count
        [](std::string& block) { block[16 + 8] = static_cast<char>(0xF0); block[16 + 11] = 0x7F; },  // offset
        [](std::string& block) { block[16 + 12] = static_cast<char>(0xFF); block[16 + 15] = static_cast<char>(0xFF); },  // size
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        TopicFixture fixture;
        KepTheoryExports exports = SmallLibrary(fixture);
        // The change must come after Build, which makes the block, and before the manager, which
        // reads it. The indexes below follow a 16-byte header: the first entry keeps its offset at
        // byte 8 and its size at byte 12.
        changes[i](fixture.Block());
        expectEmpty(CKepTopicManager(exports));
    }
}
