/*
 * Runs the style library against real files in a temporary folder and pins how it lists, loads,
 * caches, reloads and renders styles. Tests write their style files first and then build a
 * manager, because the list shows what the folder held at that time until Refresh scans it again.
 * Styles are loaded on demand by name, and one that a caller holds stays usable after a reload and
 * after the manager is gone. The rendering tests fill a context from a song's section, point it at
 * a part that names a style, and check the cells that come out.
 */
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"

#include "../compiler/StyleFixture.h"
#include "AssertCapture.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynStyle.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/SegmentEventValues.h"
#include "music/song/RynStyleContext.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace stylefixture;

// Gives each test its own folder tree. The listed folder is a child of m_root, so a test can also
// put files outside it, and removing m_root clears both.
class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSegmentEventKindsOnce();
        // The process id and the test's name keep test processes that run at once out of each
        // other's folders. A reused id can meet a folder left by a run that never reached
        // TearDown, hence the removal before it is created.
        m_root = fs::temp_directory_path()
            / ("kes-styles-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        m_folder = m_root / "Styles";
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path) << text; }
    void WriteBeat(const std::string& name, const fs::path& folder)
    {
        auto song = MakeBeatStyle();
        // ASSERT_TRUE in a helper ends only the helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(WriteStyle(*song, (folder / (name + ".vry")).string()));
    }
    void WriteSparse(const std::string& name)
    {
        auto song = MakeSparseStyle();
        ASSERT_TRUE(WriteStyle(*song, (m_folder / (name + ".vry")).string()));
    }
    std::unique_ptr<CRynStyleManager> NewManager()
    {
        return NewManager(CRynSectionRefex::ThisClass());
    }
    std::unique_ptr<CRynStyleManager> NewManager(const RynRefexClass& refexClass)
    {
        return std::make_unique<CRynStyleManager>(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), refexClass,
                                                  m_folder.string());
    }
    // Moves a file's time on, so a refresh sees it as changed.
    void Age(const std::string& name, int seconds)
    {
        // The new time is counted from the file's present one, not from the clock, so the call
        // must follow the rewrite whose time it moves. The file must exist, or last_write_time
        // throws.
        const fs::path path = m_folder / (name + ".vry");
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
    }

    fs::path m_root;
    fs::path m_folder;
};

TEST_F(StyleManagerTest, EmptyFolder)
{
    auto manager = NewManager();
    EXPECT_EQ(manager->GetStyleCount(), 0);
    // The first scan already counts as version 1, so a caller that starts with stamp 0 finds the
    // list new.
    EXPECT_EQ(manager->GetListVersion(), 1);
    EXPECT_EQ(manager->GetValidStyleName("Swing"), "");
    std::vector<int32_t> indices;
    std::vector<std::string> texts;
    manager->FillStyleList(indices, texts, true);
    // INT32_MIN marks the "(none)" row and is also what FindStyleName gives for a name it cannot
    // find, so neither can be mistaken for a position, which starts at 0.
    EXPECT_EQ(indices, std::vector<int32_t> {INT32_MIN});
    EXPECT_EQ(texts, std::vector<std::string> {"(none)"});
    // The scale candidates: the seven modes of three scales, the major scale first.
    const CRynFormulaSettings& scales = manager->GetScaleCandidates();
    ASSERT_EQ(scales.GetCount(), 21);
    // Steps count from the top bit: 0xAD5 is 1010 1101 0101, which sets steps 0, 2, 4, 5, 7, 9 and
    // 11, the major scale.
    EXPECT_EQ(scales.GetAt(0)->GetPresentMask(), 0xAD500000u);
    // Steps 0, 1, 3, 4, 6, 8 and 9 are the harmonic minor scale begun on its seventh note.
    EXPECT_EQ(scales.GetAt(20)->GetPresentMask(), 0x80000000u >> 0 | 0x80000000u >> 1 | 0x80000000u >> 3
                                                      | 0x80000000u >> 4 | 0x80000000u >> 6 | 0x80000000u >> 8
                                                      | 0x80000000u >> 9);
    EXPECT_FALSE(scales.GetAt(0)->IsChord());
}

TEST_F(StyleManagerTest, ListsStyleFilesSortedWithoutCase)
{
    // Only four of these are listed. c.VRY is left out because the extension is matched with its
    // case, d.vry.bak because .vry is not at its end, and .hidden.vry because it starts with a
    // dot; the directory made below is no file. e.f.vry loses just its last extension.
    for (const char* file : {"b.vry", "Alpha.vry", "a.vry", "c.VRY", "d.vry.bak", "e.f.vry", ".hidden.vry"})
        Touch(m_folder / file);
    fs::create_directory(m_folder / "folder.vry");
    auto manager = NewManager();
    ASSERT_EQ(manager->GetStyleCount(), 4);
    // A plain byte order would put "Alpha" before "a", since 'A' is 65 and 'a' is 97.
    const std::vector<std::string> expected {"a", "Alpha", "b", "e.f"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->GetStyleName(i), expected[size_t(i)]);
    {
        // An index past the list is the caller's fault.
        AssertCapture capture;
        EXPECT_EQ(manager->GetStyleName(4), "");
        EXPECT_EQ(manager->GetStyleName(-1), "");
        ASSERT_EQ(capture.Count(), 2u);
        EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A180@");
    }
    EXPECT_EQ(manager->FindStyleName("Alpha"), 1);
    // Only the sort ignores case, the lookup does not. GetValidStyleName therefore takes "ALPHA"
    // for unknown and falls back to the first name in the list, "a", as it does for null.
    EXPECT_EQ(manager->FindStyleName("ALPHA"), INT_MIN);
    EXPECT_EQ(manager->GetValidStyleName("ALPHA"), "a");
    EXPECT_EQ(manager->GetValidStyleName(nullptr), "a");
    EXPECT_EQ(manager->GetValidStyleName("b"), "b");

    int32_t stamp = 0;
    std::vector<std::string> list;
    // The stamp is 0 and the list's version is not, so the list is copied and the stamp brought up
    // to date; the same call right after finds nothing to do. Refresh answers another question,
    // whether a loaded style changed, and so returns false here although it renews the list.
    EXPECT_TRUE(manager->SyncStyleList(stamp, list));
    EXPECT_EQ(list, expected);
    EXPECT_FALSE(manager->SyncStyleList(stamp, list));
    EXPECT_FALSE(manager->Refresh()) << "nothing cached changed";
    EXPECT_TRUE(manager->SyncStyleList(stamp, list)) << "a refresh always renews the list";
}

TEST_F(StyleManagerTest, AStyleFileNamedWithAccentsIsListedAndLoadedByItsName)
{
    // "Blüés Ünö" as the file system spells it (UTF-8) and as songs and lists hold it.
    const std::string spelled = "Bl\xC3\xBC\xC3\xA9s \xC3\x9Cn\xC3\xB6";
    // The UTF-8 of a file name becomes one byte for each letter: C3 BC turns into FC. A name that
    // is not valid UTF-8, such as the one ending in a lone E9, is kept byte for byte. Loading has
    // to get back to the spelling on disk in both cases.
    const std::string name = "Bl\xFC\xE9s \xDCn\xF6";
    WriteBeat(spelled, m_folder);
    WriteBeat("Caf\xE9", m_folder); // a name an older system wrote in the program's own text
    auto manager = NewManager();
    ASSERT_EQ(manager->GetStyleCount(), 2);
    EXPECT_EQ(manager->GetStyleName(0), name);
    EXPECT_EQ(manager->FindStyleName(name), 0);
    ASSERT_NE(manager->GetStyle(name), nullptr);
    EXPECT_EQ(manager->GetStyleName(1), "Caf\xE9");
    EXPECT_NE(manager->GetStyle("Caf\xE9"), nullptr);
}

// The product's refex class: every style the library loads makes its song's refex from it.
class LibraryRefex : public CRynSectionRefex {
public:
    // Shared by the whole process, so a test must set it to 0 before it counts.
    static inline int made = 0;
    static const RynRefexClass& Class()
    {
        static const RynRefexClass refexClass {"LibraryRefex", [] {
            ++made;
            return std::unique_ptr<CRynSectionRefex>(std::make_unique<LibraryRefex>());
        }};
        return refexClass;
    }
};

TEST_F(StyleManagerTest, LoadedStylesMakeTheirRefexFromTheLibrarysClass)
{
    WriteBeat("Beat", m_folder);
    LibraryRefex::made = 0;
    auto manager = NewManager(LibraryRefex::Class());
    EXPECT_EQ(LibraryRefex::made, 0) << "no style is loaded before it is asked for";
    ASSERT_NE(manager->GetStyle("Beat"), nullptr);
    EXPECT_GT(LibraryRefex::made, 0);
}

TEST_F(StyleManagerTest, LoadsOnlyStylesOfTheListedFolder)
{
    WriteBeat("Beat", m_folder);
    // Outside and Inner are real styles, so a name that led to them would load. A null answer for
    // such a name below then shows that it was turned down, not that the file was bad.
    WriteBeat("Outside", m_root);
    fs::create_directory(m_folder / "sub");
    WriteBeat("Inner", m_folder / "sub");
    auto manager = NewManager();
    const auto style = manager->GetStyle("Beat");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetSubstyleMask(), 0xC000);
    EXPECT_TRUE(manager->IsLoaded("Beat"));
    // Names a song file could carry that point elsewhere load nothing, even where a file is.
    for (const std::string& name : std::vector<std::string> {"../Outside", "sub/Inner", "sub\\Inner", (m_root / "Outside").string(), "..",
                                   "Beat.vry", "beat", ""}) {
        // The last three names point at no other folder: one carries the extension, one differs in
        // case and one is empty. A name that loads nothing must leave no loaded entry behind
        // either, which IsLoaded checks.
        EXPECT_EQ(manager->GetStyle(name), nullptr) << name;
        EXPECT_FALSE(manager->IsLoaded(name)) << name;
    }
    // A style file added later loads by its name at once; it enters the list with a rescan.
    WriteBeat("Late", m_folder);
    EXPECT_NE(manager->GetStyle("Late"), nullptr);
    EXPECT_EQ(manager->FindStyleName("Late"), INT_MIN);
    EXPECT_FALSE(manager->Refresh()) << "an unlisted style whose file is unchanged stays loaded";
    EXPECT_TRUE(manager->IsLoaded("Late"));
    EXPECT_EQ(manager->FindStyleName("Late"), 1);
}

TEST_F(StyleManagerTest, BadFilesLoadNothingAndQuestionsAnswerNone)
{
    Touch(m_folder / "Broken.vry", "not an archive");
    WriteBeat("Beat", m_folder);
    auto manager = NewManager();
    EXPECT_EQ(manager->GetStyle("Broken"), nullptr);
    EXPECT_FALSE(manager->IsLoaded("Broken"));
    EXPECT_EQ(manager->GetStyleSongSettings("Broken"), nullptr);
    EXPECT_EQ(manager->FindStylePart("Broken", 9, 5), nullptr);
    // A style that cannot be loaded has no substyles to share, so one bad name makes the whole
    // answer 0. An empty list gives 0 too, not the all-ones mask that an AND over nothing would
    // start from.
    EXPECT_EQ(manager->GetCommonSubstyles({"Beat", "Broken"}), 0);
    EXPECT_EQ(manager->GetCommonSubstyles({}), 0);
    ASSERT_NE(manager->FindStylePart("Beat", 9, 5), nullptr);
    EXPECT_NE(manager->GetStyleSongSettings("Beat"), nullptr);
    EXPECT_NE(manager->GetStyleStaffSettings("Beat"), nullptr);
}

TEST_F(StyleManagerTest, AStyleThatFailsToLoadTellsItsProblemOnceForEachVersionOfItsFile)
{
    WriteBeat("Good", m_folder);
    const std::string whole = [this] {
        std::ifstream in(m_folder / "Good.vry", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Four ways to fail: an archive cut in half, a file of no bytes, plain text, and a whole
    // archive with three letters changed. The last two give the same problem number.
    Touch(m_folder / "Cut.vry", whole.substr(0, whole.size() / 2));
    Touch(m_folder / "Empty.vry", "");
    Touch(m_folder / "Text.vry", "not a style at all");
    std::string song = whole;
    // Turns the first "vry" in the bytes into "vrs". If it were not there, find would give npos
    // and replace would throw, so the test cannot go on with an unchanged file.
    song.replace(song.find("vry"), 3, "vrs");
    Touch(m_folder / "Song.vry", song);
    auto manager = NewManager();
    std::vector<std::pair<std::string, int>> told;
    manager->SetProblemReporter([&told](const std::string& name, int id) { told.emplace_back(name, id); });

    struct Case {
        const char* name;
        int problem;
    };
    const Case cases[] = { { "Cut", 6283 }, { "Empty", 6280 }, { "Text", 6281 }, { "Song", 6281 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        // Used again and again, as renderings do: told once.
        for (int i = 0; i < 3; ++i) {
            // Six calls go to the failed style in this loop, yet told gains one entry: the later
            // calls find the failure remembered.
            EXPECT_EQ(manager->GetStyle(c.name), nullptr);
            EXPECT_EQ(manager->FindStylePart(c.name, 9, 5), nullptr);
        }
        EXPECT_EQ(told, (std::vector<std::pair<std::string, int>> { { c.name, c.problem } }));
        EXPECT_EQ(manager->GetLoadProblem(c.name), c.problem);
        // Chosen by the user: read and told again.
        manager->ForgetLoadProblem(c.name);
        EXPECT_EQ(manager->GetStyle(c.name), nullptr);
        EXPECT_EQ(told.size(), 2u);
    }
    EXPECT_EQ(manager->GetLoadProblem("Good"), 0);
    ASSERT_NE(manager->GetStyle("Good"), nullptr);

    // Mended on disk: the next use loads it, and nothing more is told.
    told.clear();
    Touch(m_folder / "Cut.vry", whole);
    // Both versions may be written within one tick of the file clock, so the time is moved on to
    // make the new one certain to show. Neither Refresh nor ForgetLoadProblem is needed then:
    // GetStyle itself notices the change.
    Age("Cut", 5);
    EXPECT_NE(manager->GetStyle("Cut"), nullptr);
    EXPECT_EQ(manager->GetLoadProblem("Cut"), 0);
    // A style the folder does not hold is no problem to tell of.
    EXPECT_EQ(manager->GetStyle("Missing"), nullptr);
    EXPECT_TRUE(told.empty());
}

TEST_F(StyleManagerTest, CommonSubstyles)
{
    WriteBeat("Beat", m_folder);
    WriteSparse("Sparse");
    auto manager = NewManager();
    EXPECT_EQ(manager->GetCommonSubstyles({"Beat"}), 0xC000);
    EXPECT_EQ(manager->GetCommonSubstyles({"Sparse"}), 0xA000);
    // In the top four bits 0xC000 is 1100 and 0xA000 is 1010; only the first bit is set in both,
    // which leaves 1000, or 0x8000.
    EXPECT_EQ(manager->GetCommonSubstyles({"Beat", "Sparse"}), 0x8000);
}

TEST_F(StyleManagerTest, CompilesAPreviewOfANamedStyleLoadingItOnDemand)
{
    WriteBeat("Beat", m_folder);
    auto manager = NewManager();
    auto song = NewStyleSong();
    const RynPartRecord drums = *song->GetSongSettings().GetParts().Lookup(0x500);
    CKepMidiStream stream;
    EXPECT_TRUE(manager->CompileStylePart(stream, "Beat", &drums, 0));
    EXPECT_TRUE(stream.IsReady());
    EXPECT_FALSE(stream.IsEmpty());
    EXPECT_TRUE(manager->IsLoaded("Beat"));
    CKepMidiStream none;
    EXPECT_FALSE(manager->CompileStylePart(none, "Gone", &drums, 0));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(StyleManagerTest, RefreshReloadsChangedStylesAndHeldStylesStayValid)
{
    WriteBeat("Beat", m_folder);
    WriteSparse("Sparse");
    auto manager = NewManager();
    const auto held = manager->GetStyle("Beat");
    const auto sparse = manager->GetStyle("Sparse");
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(manager->Refresh());
    EXPECT_EQ(manager->GetStyle("Beat"), held) << "an unchanged style is kept";

    // Another program saves the style again: the library reloads it, and the old one that
    // a caller still holds stays whole.
    {
        auto song = MakeSparseStyle();
        ASSERT_TRUE(WriteStyle(*song, (m_folder / "Beat.vry").string()));
    }
    Age("Beat", 5);
    EXPECT_TRUE(manager->Refresh());
    const auto reloaded = manager->GetStyle("Beat");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, held);
    // The file now holds the sparse style, 0xA000, while the held object still answers 0xC000 and
    // its six fragments: a reload makes a new object instead of writing into the old one.
    EXPECT_EQ(reloaded->GetSubstyleMask(), 0xA000);
    EXPECT_EQ(held->GetSubstyleMask(), 0xC000);
    std::vector<std::string> names;
    held->GetFragmentNames(names);
    EXPECT_EQ(names.size(), 6u);

    // A newer file that no longer loads drops the style; its name stays listed.
    Touch(m_folder / "Beat.vry", "broken");
    // Rewriting the file sets its time back to now, so it must move further than the 5 seconds
    // used before; with 5 again it could match the time of the version already loaded.
    Age("Beat", 10);
    EXPECT_TRUE(manager->Refresh());
    EXPECT_FALSE(manager->IsLoaded("Beat"));
    EXPECT_EQ(manager->FindStyleName("Beat"), 0);
    // A file that disappears drops its style too.
    fs::remove(m_folder / "Sparse.vry");
    EXPECT_TRUE(manager->Refresh());
    EXPECT_FALSE(manager->IsLoaded("Sparse"));
    EXPECT_EQ(sparse->GetSubstyleMask(), 0xA000);
    manager.reset();
    EXPECT_EQ(held->GetSubstyleMask(), 0xC000) << "a style outlives the library that loaded it";
}

TEST_F(StyleManagerTest, RendersStyledPartsCellByCell)
{
    WriteBeat("Beat", m_folder);
    auto manager = NewManager();
    auto song = NewStyleSong();
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    const int track = section.FindTrack(0x500);
    // A copy, so giving it a style leaves the song's own part as it was. The context keeps only
    // its address, which is why changing styleName further down is enough to make the next
    // rendering look for another style.
    RynPartRecord part = *song->GetSongSettings().GetParts().Lookup(0x500);
    part.styleName = "Beat";
    CRynSegmentEvent e;
    static const uint8_t kKit[] = {36, 38, 42, 45, 49};
    const CKepEventKernel kit = *e.MakeDrumKit(5, kKit);
    RynStyleContext context;
    section.FillStyleContext(context, track);
    // Set after FillStyleContext, so that nothing the call fills in can replace them.
    context.part = &part;
    context.range = &kit;
    std::unique_ptr<CRynSegmentArray> rendering = section.GetTrackArray(track)->CreateLike();
    manager->RenderStylePart(*rendering, context, 0);
    ASSERT_EQ(rendering->GetCount(), section.GetSegmentCount(track));
    for (int i = 0; i < rendering->GetCount(); ++i) {
        EXPECT_EQ(rendering->GetStart(i), section.GetTrackArray(track)->GetStart(i));
        EXPECT_EQ(rendering->GetAt(i)->GetCount(), 4) << "a kick on every beat of bar " << i;
    }
    // A style that cannot be had still gives the empty cells.
    part.styleName = "Gone";
    // The array still holds the four events a bar from before, so a count of 0 also shows that a
    // rendering does not add to the old one.
    manager->RenderStylePart(*rendering, context, 0);
    ASSERT_EQ(rendering->GetCount(), section.GetSegmentCount(track));
    EXPECT_EQ(rendering->GetAt(0)->GetCount(), 0);
    // A part without a style is no caller's to render.
    part.styleName.clear();
    AssertCapture capture;
    manager->RenderStylePart(*rendering, context, 0);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].substr(0, 5), "A384@");
    // Unlike an unknown style, an empty style name leaves no cells at all.
    EXPECT_EQ(rendering->GetCount(), 0);
}

TEST_F(StyleManagerTest, StyledCellsAreTheWholeRenderingCutAtTheCellStarts)
{
    // Cells of uneven lengths, some shorter than a beat, some starting off the beat: each
    // cell holds what the style plays in its time, durations held within the cell, as
    // cutting the rendering of the whole track at every cell start gives.
    WriteBeat("Beat", m_folder);
    auto manager = NewManager();
    auto song = NewStyleSong();
    song->GetSongSettings().isStyle = false;
    CRynSection& section = *song->GetSections().GetAt(0);
    // The cuts at 100, 150 and 160 make cells of 50 and 10 ticks. They come before
    // FillStyleContext, so that the context is filled from the track as cut.
    for (const int32_t tick : {100, 150, 160, 577, 1000})
        section.SplitAllAt(tick);
    const int track = section.FindTrack(0x500);
    RynPartRecord part = *song->GetSongSettings().GetParts().Lookup(0x500);
    part.styleName = "Beat";
    CRynSegmentEvent e;
    static const uint8_t kKit[] = {36, 38, 42, 45, 49};
    const CKepEventKernel kit = *e.MakeDrumKit(5, kKit);
    RynStyleContext context;
    section.FillStyleContext(context, track);
    context.part = &part;
    context.range = &kit;
    const CRynSegmentArray& cells = *section.GetTrackArray(track);
    ASSERT_GT(cells.GetCount(), 5);
    std::unique_ptr<CRynSegmentArray> rendering = cells.CreateLike();
    manager->RenderStylePart(*rendering, context, 0);

    std::unique_ptr<CRynSegmentArray> single = cells.CreateLike();
    // One cell as long as the whole track gives the uncut rendering. The copied context differs
    // only in its track, so the part and the range are the same in both renderings.
    single->ResetSingle(cells.GetTotalLength(), context.resolution, 0);
    RynStyleContext whole = context;
    whole.track = single.get();
    std::unique_ptr<CRynSegmentArray> expected = cells.CreateLike();
    manager->RenderStylePart(*expected, whole, 0);
    for (int i = 1; i < cells.GetCount(); ++i)
        expected->SplitAt(cells.GetStart(i));

    ASSERT_EQ(rendering->GetCount(), expected->GetCount());
    int events = 0;
    for (int i = 0; i < rendering->GetCount(); ++i) {
        SCOPED_TRACE(i);
        const CRynSegment& got = *rendering->GetAt(i);
        const CRynSegment& want = *expected->GetAt(i);
        EXPECT_EQ(rendering->GetStart(i), cells.GetStart(i));
        EXPECT_EQ(got.GetLength(), want.GetLength());
        ASSERT_EQ(got.GetCount(), want.GetCount());
        for (int k = 0; k < got.GetCount(); ++k, ++events) {
            EXPECT_EQ(got.GetTime(k), want.GetTime(k));
            EXPECT_TRUE(got.GetEvent(k)->IsEqual(*want.GetEvent(k))) << "event " << k;
        }
    }
    // Two renderings without events would agree as well; the count rules out such an empty match.
    EXPECT_GT(events, 20);
}

} // namespace

namespace {

TEST_F(StyleManagerTest, SongsRenderTheirStyledPartsThroughTheLibrary)
{
    WriteBeat("Beat", m_folder);
    auto manager = NewManager();
    // The song takes the manager when it is made: the static setting is cleared right after, yet
    // the renderings below still find their style. Clearing it keeps later tests from meeting a
    // manager that is gone. The manager is declared before the song and so is destroyed after it.
    CRynSong::SetStyleManager(manager.get());
    auto song = NewStyleSong();
    CRynSong::SetStyleManager(nullptr);
    song->GetSongSettings().isStyle = false;
    RynPartRecord* part = song->GetSongSettings().GetParts().Lookup(0x500);
    part->styleName = "Beat";
    CRynSegmentEvent e;
    static const uint8_t kKit[] = {36, 38, 42};
    part->rangeSetting = *e.MakeDrumKit(3, kKit);
    song->GetSongSettings().GetParts().Lookup(0x402)->styleName = "Beat";
    SetChords(*song->GetSections().GetAt(0), 0x89000001);
    // The order matters: styles, kit and chords go in first, RefreshAll brings the sections in
    // line with the settings, and UpdateAutostyles then makes the renderings that
    // GetAutostyleArray returns.
    song->GetSections().RefreshAll(song->GetSongSettings());
    CRynSection& section = *song->GetSections().GetAt(0);
    section.UpdateAutostyles(nullptr, false);
    const int track = section.FindTrack(0x500);
    const CRynSegmentArray* rendering = section.GetAutostyleArray(track);
    ASSERT_NE(rendering, nullptr);
    ASSERT_EQ(rendering->GetCount(), section.GetSegmentCount(track));
    int events = 0;
    for (int i = 0; i < rendering->GetCount(); ++i)
        events += rendering->GetAt(i)->GetCount();
    EXPECT_EQ(events, 4 * rendering->GetCount()) << "Main A: a kick on every beat";
    // The melody, over the style's scales taken from its chords, plays as written over C.
    const CRynSegmentArray* melody = section.GetAutostyleArray(section.FindTrack(0x402));
    ASSERT_NE(melody, nullptr);
    ASSERT_EQ(melody->GetCount(), 1);
    ASSERT_EQ(melody->GetAt(0)->GetCount(), 12);
    EXPECT_EQ(RynGetValue(*melody->GetAt(0)->GetEvent(1), RYN_ATTR_PITCH), 52);
}

} // namespace
