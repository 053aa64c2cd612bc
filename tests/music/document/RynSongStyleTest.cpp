// Style changes of a song against a real style library in a folder of its own.
#include "tests/music/document/SongCommandFixture.h"

#include "framework/foundation/KepMidiMap.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventKinds.h"
#include "music/notation/RynStaffSettings.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynStyleLookup.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "tests/music/compiler/StyleFixture.h"

#include <fstream>

namespace {

using namespace songcommands;

// Has to differ from the volume a plain song gives its drums, because the tests recognise the
// style's setup by this value alone.
constexpr uint16_t kStyleVolume = 55;

class SongStyleTest : public SongCommandTest {
protected:
    // Builds a style whose values the tests can recognise, saves it in a folder of its own, and
    // then makes the manager over that folder and the song that uses it.
    void SetUp() override
    {
        SongCommandTest::SetUp();
        // "Beat": the drums with their own volume and kit, the melody and chords with their
        // own ranges, a master tempo of its own.
        auto style = stylefixture::MakeBeatStyle();
        CRynSongSettings& settings = style->GetSongSettings();
        CRynMusicEvent music;
        CRynSegmentEvent e;
        // A part is changed by copying its record, editing the copy and storing it back at the
        // same position; edits to the copy alone would not reach the style.
        RynPartRecord drums = *settings.GetParts().Lookup(0x500);
        drums.controllerState.SetEvent(music.SetChanVolume(kStyleVolume));
        static const uint8_t kKit[] = {36, 38};
        drums.rangeSetting = *e.MakeDrumKit(2, kKit);
        settings.GetParts().SetAt(settings.GetParts().Find(0x500), drums);
        RynPartRecord melody = *settings.GetParts().Lookup(0x400);
        melody.rangeSetting = *e.MakeNoteRange(55, 70);
        settings.GetParts().SetAt(settings.GetParts().Find(0x400), melody);
        RynPartRecord chords = *settings.GetParts().Lookup(0x100);
        chords.rangeSetting = *e.MakeChordRange(4, 40, 3, 0, 0);
        settings.GetParts().SetAt(settings.GetParts().Find(0x100), chords);
        settings.SetTempo(1500);
        m_styleFolder = m_folder / "Styles";
        std::filesystem::create_directories(m_styleFolder);
        // The style is on disk before the manager is made. A style file added later needs a new
        // scan before it can be chosen by name.
        ASSERT_TRUE(stylefixture::WriteStyle(*style, (m_styleFolder / "Beat.vry").string()));
        m_manager = std::make_unique<CRynStyleManager>(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                                       CRynSectionRefex::ThisClass(),
                                                       m_styleFolder.string());
        // The manager is set for the class only while this song is created. The song goes on using
        // it afterwards, whereas songs made later by a test start without a library.
        CRynSong::SetStyleManager(m_manager.get());
        m_song = NewSong(true);
        CRynSong::SetStyleManager(nullptr);
    }
    void TearDown() override
    {
        // The song goes before the manager because it was created with a plain pointer to it. The
        // global style lookup is cleared so that nothing carries over to the next test.
        m_song.reset();
        SongCommandTest::TearDown();
        m_manager.reset();
        RynSetStyleLookup(nullptr);
    }
    // Looks up the style's counterpart of a part through the stylePart value in the test song. The
    // result is dereferenced unchecked, so the style must have data for the given id.
    const RynPartRecord& StylePart(uint16_t id) const
    {
        return *m_manager->FindStylePart("Beat", Part(id).stylePart, RynTrackKind(id));
    }
    uint16_t Volume(uint16_t id) const { return Part(id).controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0); }

    std::filesystem::path m_styleFolder;
    std::unique_ptr<CRynStyleManager> m_manager;
};

TEST_F(SongStyleTest, StylePartGivesSetupAndRangeAsTheFlagsAsk)
{
    struct Case {
        uint16_t flags;
        bool events;
        bool range;
    };
    // 0x0400 asks for the controller setup and 0x0800 for the range; 0x0C00 is both together and 0
    // is neither.
    const Case cases[] = {{0, false, false}, {0x0400, true, false}, {0x0800, false, true}, {0x0C00, true, true}};
    for (const Case& c : cases) {
        auto song = NewSong(false);
        CRynSongSettings& settings = song->GetSongSettings();
        RynPartRecord drums = *settings.GetParts().Lookup(0x500);
        const RynPartRecord before = drums;
        drums.styleName = "Beat";
        settings.GetParts().SetAt(settings.GetParts().Find(0x500), drums);
        // The flags are read from the settings when the style part is applied, so they must be set
        // before that call.
        settings.styleFlags = c.flags;
        settings.ApplyStylePart(0x500, m_manager.get(), nullptr);
        const RynPartRecord& after = *settings.GetParts().Lookup(0x500);
        EXPECT_EQ(after.controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0) == kStyleVolume, c.events) << c.flags;
        EXPECT_EQ(after.rangeSetting == StylePart(0x500).rangeSetting, c.range) << c.flags;
        // Together with the check above, this demands that the range is either the style's or
        // exactly the old one, and that the two differ.
        EXPECT_EQ(after.rangeSetting == before.rangeSetting, !c.range) << c.flags;
    }
}

TEST_F(SongStyleTest, SectionsTakeTheStyleFlagsAsASignedValue)
{
    CRynSongSettings& settings = m_song->GetSongSettings();
    settings.styleFlags = 0xC000;
    m_song->GetSections().RefreshAll(settings);
    // The flags are 16 bits wide and 0xC000 has the top bit set, so widening it with its sign
    // gives 0xFFFFC000, which is -16384.
    EXPECT_EQ(m_song->GetSections().GetAt(0)->GetStyleFlags(), int32_t(0xFFFFC000));
}

TEST_F(SongStyleTest, StylePartWidensTheRangeCarrierAndMissingStylesChangeNothing)
{
    CRynSongSettings& settings = m_song->GetSongSettings();
    settings.styleFlags = 0x0800;
    Part(0x400).styleName = "Beat";
    // Only note 80 is marked as played, which lies above the style's range of 55 to 70. The lower
    // end should therefore stay at 55 and the upper end rise from 70 to 80.
    CKepMidiMap played;
    played.Fill(0);
    played.SetAt(80, 1);
    settings.ApplyStylePart(0x400, m_manager.get(), &played);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(0), 55);
    EXPECT_EQ(Part(0x400).rangeSetting.GetByte(1), 80) << "widened to the played note";

    // The rhythm part's range lies with the chord part it is linked to.
    const CKepEventKernel rhythmRange = Part(0x200).rangeSetting;
    Part(0x200).styleName = "Beat";
    settings.ApplyStylePart(0x200, m_manager.get(), nullptr);
    // The style range goes to part 0x100 although the style name was set on 0x200, whose own range
    // has to stay as it was.
    EXPECT_TRUE(Part(0x100).rangeSetting == StylePart(0x100).rangeSetting);
    EXPECT_TRUE(Part(0x200).rangeSetting == rhythmRange);

    // A style the library does not have, or no library at all, changes nothing.
    const CKepEventKernel drumKit = Part(0x500).rangeSetting;
    Part(0x500).styleName = "Gone";
    settings.ApplyStylePart(0x500, m_manager.get(), &played);
    Part(0x500).styleName = "Beat";
    settings.ApplyStylePart(0x500, nullptr, &played);
    EXPECT_TRUE(Part(0x500).rangeSetting == drumKit);
}

TEST_F(SongStyleTest, ChangeStyleFillsEmptyCellsAndUndoesAsOneStep)
{
    const uint16_t oneTrack = CRynSongSettings::kApplyToEachTrack | CRynSongSettings::kUpdateTrackSetup;
    const uint16_t flags = m_song->GetSongSettings().styleFlags;
    const uint16_t volume = Volume(0x500);
    EXPECT_FALSE(m_song->HasStyleContent(0x500));
    // Everything between Begin and End becomes one undo step, which is why a single Undo below
    // brings back the style name, the volume and the flags together.
    Begin(125);
    // A new song's drum cells repeat the first one: the repeat flag lets them take the style.
    m_song->ChangeStyle(0x500, "Beat", oneTrack, false, true);
    End();
    EXPECT_EQ(Part(0x500).styleName, "Beat");
    EXPECT_EQ(Volume(0x500), kStyleVolume);
    EXPECT_TRUE(Part(0x400).styleName.empty()) << "only the given part";
    EXPECT_TRUE(m_song->HasStyleContent(0x500));
    EXPECT_TRUE(m_host.confirmed.empty());
    EXPECT_EQ(m_host.notices.back(), kRynNoticeRenderings);

    // Cleared so that the notice checked after the undo can only come from the undo.
    m_host.notices.clear();
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_TRUE(Part(0x500).styleName.empty());
    EXPECT_EQ(Volume(0x500), volume);
    EXPECT_EQ(m_song->GetSongSettings().styleFlags, flags);
    EXPECT_FALSE(m_song->HasStyleContent(0x500));
    EXPECT_EQ(m_host.notices.back(), kRynNoticeRenderings);

    // A style without data for the part leaves no style content: item 233 is asked about.
    m_song->ChangeStyle(0x500, "Gone", oneTrack, true, true);
    EXPECT_EQ(Part(0x500).styleName, "Gone");
    // Nothing had been confirmed up to here, so the list also shows that the question was asked
    // exactly once. The part takes the name "Gone" even though the library has no such style.
    EXPECT_EQ(m_host.confirmed, std::vector<int>{233});
}

// The style's range for a rhythm part lands on the chord part it takes its range from;
// undoing the change gives the chord part its own range back.
TEST_F(SongStyleTest, UndoingAStyleChangeRestoresTheLinkedPartsRange)
{
    const uint16_t flags = CRynSongSettings::kApplyToEachTrack | CRynSongSettings::kUpdateTrackScope;
    // Flags the song already has: the step records no copy of the whole song settings.
    m_song->GetSongSettings().styleFlags = flags;
    const CKepEventKernel chordRange = Part(0x100).rangeSetting;
    // If both ranges were equal from the start, the checks below would pass without the change or
    // the undo doing anything.
    ASSERT_FALSE(chordRange == StylePart(0x100).rangeSetting);
    Begin(125);
    m_song->ChangeStyle(0x200, "Beat", flags, true, true);
    End();
    ASSERT_TRUE(Part(0x100).rangeSetting == StylePart(0x100).rangeSetting);

    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_TRUE(Part(0x200).styleName.empty());
    EXPECT_TRUE(Part(0x100).rangeSetting == chordRange);
    // Passing false redoes the step that was just undone, and the linked part has to receive the
    // style's range again.
    ASSERT_TRUE(m_song->Undo(false));
    EXPECT_TRUE(Part(0x100).rangeSetting == StylePart(0x100).rangeSetting) << "redone";
}

TEST_F(SongStyleTest, ChoosingAStyleThatCannotBeLoadedTellsItsProblemEachTime)
{
    // The file has a header that marks it as a style but no chunks, so the scan can list it while
    // loading it fails.
    std::ofstream(m_styleFolder / "Ballad 1.vry") << "[Header]\r\nType=vry\r\n";
    m_manager->ScanStyles();
    std::vector<std::string> told;
    m_manager->SetProblemReporter([&told](const std::string& name, int) { told.push_back(name); });
    const uint16_t oneTrack = CRynSongSettings::kApplyToEachTrack | CRynSongSettings::kUpdateTrackSetup;
    // The list of reported names is never cleared, so it should hold one entry after the first
    // choice and two after the second. A report from the rendering update would make it longer.
    for (int choice = 1; choice <= 2; ++choice) {
        Begin(125);
        m_song->ChangeStyle(0x500, "Ballad 1", oneTrack, true, true);
        End();
        // The renderings that follow ask for the style again without a word more.
        m_song->GetSections().GetAt(0)->UpdateAutostyles(nullptr, false);
        EXPECT_EQ(told, std::vector<std::string>(size_t(choice), "Ballad 1"));
    }
}

TEST_F(SongStyleTest, ChangeStyleForAllPartsTakesTheStylesSongValues)
{
    const int32_t tempo = m_song->GetSongSettings().GetTempo();
    Begin(125);
    // Part id 0 stands for all parts. The tempo of 1500 comes from the style's song settings.
    m_song->ChangeStyle(0, "Beat", CRynSongSettings::kUpdateSongSettings, true, true);
    End();
    EXPECT_EQ(m_song->GetSongSettings().GetTempo(), 1500);
    for (const uint16_t id : {0x200, 0x400, 0x401, 0x402, 0x500})
        EXPECT_EQ(Part(id).styleName, "Beat") << std::hex << id;
    EXPECT_TRUE(Part(0x100).styleName.empty()) << "chords hold no autostyles";
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().GetTempo(), tempo);
    EXPECT_TRUE(Part(0x500).styleName.empty());
}

TEST_F(SongStyleTest, PartContextStartsFromTheStyleOrTheProductDefaults)
{
    RynPartContext context;
    // With id 0 there is no part to describe, so the context stays empty with a null part.
    m_song->GetPartContext(context, 0);
    EXPECT_EQ(context.part, nullptr);
    EXPECT_TRUE(context.record.IsNull());
    EXPECT_EQ(context.state.GetCount(), 0);

    CRynSongSettings& settings = m_song->GetSongSettings();
    Part(0x500).styleName = "Beat";
    settings.styleFlags = 0x0C00;
    m_song->GetPartContext(context, 0x500);
    // Compares addresses: the context points at the song's own record, not at a copy.
    ASSERT_EQ(context.part, &Part(0x500));
    EXPECT_EQ(context.values[0], settings.GetPartColourId(0x500));
    EXPECT_EQ(context.values[1], settings.GetPartShadeId(0x500));
    EXPECT_EQ(context.values[2], settings.GetPartIconId(0x500));
    EXPECT_EQ(context.state.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), kStyleVolume);
    EXPECT_TRUE(context.record == StylePart(0x500).rangeSetting);
    EXPECT_EQ(context.followerState, nullptr);

    // The part still names "Beat", but with no flags set neither its range nor its volume may come
    // from the style. The same context object is filled again, so values left from the previous
    // call would be noticed.
    settings.styleFlags = 0;
    m_song->GetPartContext(context, 0x500);
    CKepEventKernel kit;
    settings.SetDefaultRange(kit, 0x500);
    EXPECT_TRUE(context.record == kit);
    EXPECT_NE(context.state.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), kStyleVolume);

    // The chord part starts from the style of the rhythm part that follows it.
    Part(0x200).styleName = "Beat";
    settings.styleFlags = 0x0800;
    m_song->GetPartContext(context, 0x100);
    // The link is visible from both sides: the chord part's context points to the controller state
    // of its follower, and the follower's context points to the chord part's range.
    EXPECT_EQ(context.followerState, &Part(0x200).controllerState);
    EXPECT_TRUE(context.record == StylePart(0x100).rangeSetting);
    m_song->GetPartContext(context, 0x200);
    EXPECT_EQ(context.linkedRange, &Part(0x100).rangeSetting);
}

} // namespace
