/*
 * Runs the song's commands against a test host and test dialogs: part setup, protection, Save As,
 * packaging, MIDI import and the check of a style before it is saved. A test sets what a dialog
 * answers and which path the host returns, calls the command, then reads the messages, file
 * requests and notices the host recorded together with the song itself. The two sheet classes act
 * as the user of a part sheet, applying from inside DoModal. Host records add up over a test, so
 * they are cleared where a later check counts them.
 */
#include "tests/music/document/SongCommandFixture.h"

#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/AssertCapture.h"

#include <fstream>
#include <sstream>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
// gives an empty string.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A part sheet that, while shown, applies the range and volume the test gives it once.
class ApplyingSheet : public CRynPartSheet {
public:
    ApplyingSheet(CRynSong& song, uint16_t partId, CKepEventKernel range, uint16_t volume)
        : m_song(song), m_partId(partId), m_range(std::move(range)), m_volume(volume)
    {
    }
    void Setup(const RynPartContext& context, const CKepMidiMap& notes, CRynFormulaSettings* formulas, int page,
               int, bool readOnly) override
    {
        setupPart = context.part ? context.part->trackId : 0;
        // True when the map counts exactly one note of pitch 70, the single note the test puts in
        // the part.
        sawNote = notes.GetAt(70) == 1;
        hadFormulas = formulas != nullptr;
        setupPage = page;
        setupReadOnly = readOnly;
    }
    // Applies while the sheet is still open, as the Apply button would. The song then takes the
    // values from the Get methods below.
    void DoModal() override { m_song.OnPartSheetApply(); }
    uint16_t GetPartId() const override { return m_partId; }
    void GetRangeEvents(CKepEventKernel& range) const override { range = m_range; }
    void GetSetupEvents(CKepEventState& events) const override
    {
        CRynMusicEvent event;
        events.SetEvent(event.SetChanVolume(m_volume));
    }
    // Leaves the caller's set as it is: this sheet changes no types.
    void GetFormulas(CRynFormulaSettings&) const override {}

    // Static because the song receives the sheet as a unique_ptr and may destroy it before the
    // test looks. The values stay until the next Setup.
    static inline uint16_t setupPart = 0;
    static inline bool sawNote = false;
    static inline bool hadFormulas = false;
    static inline int setupPage = 0;
    static inline bool setupReadOnly = false;

private:
    CRynSong& m_song;
    uint16_t m_partId;
    CKepEventKernel m_range;
    uint16_t m_volume;
};

// A part sheet whose Chords or Scales page renamed the first type of the song's set and
// added a type that no cell uses.
constexpr uint32_t kAddedType = 0x80000000u | 0x00008000u | 0x00000100u;

class RenamingSheet : public CRynPartSheet {
public:
    RenamingSheet(CRynSong& song, uint16_t partId) : m_song(song), m_partId(partId) {}
    void Setup(const RynPartContext&, const CKepMidiMap&, CRynFormulaSettings* formulas, int, int, bool) override
    {
        // Needs a type set, so this sheet is for chord and scale parts only. For the melody part
        // in the first test, Setup gets a null pointer.
        m_formulas.Init(formulas->GetKindWord(), formulas->GetLevel());
        // Edits a copy, so the song's own types stay unchanged until the sheet applies.
        m_formulas.CopyFrom(*formulas, true);
        CRynFormula renamed;
        renamed.Copy(*m_formulas.GetAt(0));
        renamed.SetName(renamed.GetName() + " edited");
        m_formulas.SetAt(0, &renamed);
        // The id is 0x80008100, with bits 31, 15 and 8 set. For a chord type the same mask is also
        // passed as the required degrees.
        CRynFormula added;
        // A scale type requires no degrees.
        added.Set(m_formulas.IsChordSet(), kAddedType, m_formulas.IsChordSet() ? kAddedType : 0, 0, "added");
        m_formulas.Add(added);
    }
    void DoModal() override { m_song.OnPartSheetApply(); }
    uint16_t GetPartId() const override { return m_partId; }
    void GetRangeEvents(CKepEventKernel& range) const override
    {
        // Hands back the part's present range, and the method below its present controllers, so
        // that the types are all this sheet changes.
        range = m_song.GetSongSettings().GetParts().Lookup(m_partId)->rangeSetting;
    }
    void GetSetupEvents(CKepEventState& events) const override
    {
        events.Copy(m_song.GetSongSettings().GetParts().Lookup(m_partId)->controllerState);
    }
    void GetFormulas(CRynFormulaSettings& formulas) const override { formulas.CopyFrom(m_formulas, true); }

private:
    CRynSong& m_song;
    uint16_t m_partId;
    CRynFormulaSettings m_formulas;
};

// Gives the song as the bytes it would save, so that one comparison covers everything that is
// stored. A difference that is not written to the archive does not show here.
std::string SavedSong(CRynSong& song)
{
    CKepArchive archive("Vorlane Archive");
    song.WriteArchive(archive);
    CMemoryFile file;
    EXPECT_TRUE(archive.Write(file));
    return file.Bytes();
}

class SongCommandsTest : public SongCommandTest {};

TEST_F(SongCommandsTest, PartSheetApplyStoresTheSheetsValuesAsOneStep)
{
    PutNotes(0x400, 0, {70});
    CRynSegmentEvent e;
    // Copies the kernel out of the event, as the sheet needs a value of its own.
    const CKepEventKernel range = *e.MakeNoteRange(50, 90);
    // A copy, since the command changes the part's setting in place.
    const CKepEventKernel before = Part(0x400).rangeSetting;
    m_dialogs.partSheet = [&] { return std::make_unique<ApplyingSheet>(*m_song, 0x400, range, 77); };
    // This flag is what makes the song pass readOnly as true to Setup.
    m_song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EDITING;
    // Begin and End enclose the command, which makes the sheet's changes one step for Undo.
    Begin(112);
    m_song->SetupPart(0x400, 2, 0, 0);
    End();
    EXPECT_EQ(ApplyingSheet::setupPart, 0x400);
    EXPECT_TRUE(ApplyingSheet::sawNote) << "the notes the part sounds across the song";
    // The melody part has neither chord nor scale types to edit.
    EXPECT_FALSE(ApplyingSheet::hadFormulas);
    EXPECT_EQ(ApplyingSheet::setupPage, 2);
    EXPECT_TRUE(ApplyingSheet::setupReadOnly);
    EXPECT_TRUE(Part(0x400).rangeSetting == range);
    EXPECT_EQ(Part(0x400).controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0), 77);
    EXPECT_EQ(m_host.notices.back(), kRynNoticePartRecord);
    EXPECT_TRUE(m_song->IsModified());
    EXPECT_GT(m_host.waitCursors, 0) << "the sections follow the new settings under the wait cursor";
    // Each wait cursor that was begun has also been ended.
    EXPECT_EQ(m_host.waitDepth, 0);
    // With true Undo takes a step back, with false it redoes one. A single step restores the
    // range.
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_TRUE(Part(0x400).rangeSetting == before);
    // Apply with no sheet open is refused, as the caller's fault.
    AssertCapture capture;
    m_song->OnPartSheetApply();
    EXPECT_EQ(capture.Faults(), std::vector<std::string>{"A2555@2071005"});
    EXPECT_TRUE(Part(0x400).rangeSetting == before);
}

TEST_F(SongCommandsTest, TypeSetChangedOnThePartSheetUndoesAndRedoes)
{
    for (const bool chords : {true, false}) {
        SCOPED_TRACE(chords ? "chords" : "scales");
        // Each round needs a new song, as the first one leaves its types and undo steps behind.
        m_song = NewSong(true);
        const uint16_t partId = chords ? 0x100 : 0x300;
        m_song->GetSongSettings().CreateLayoutParts({0x100, 0x300, 0x400});
        // The section has to follow the new part list, or FindTrack below would not find the
        // part's track.
        m_song->GetSections().RefreshSection(0, m_song->GetSongSettings(), KEP_NONE, nullptr);
        // One cell names a type, so that the song's set holds it.
        CRynSection& section = Section();
        const int track = section.FindTrack(partId);
        ASSERT_NE(track, KEP_NONE);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, 0), false);
        cell->SetFillMode(CRynSegment::kFillEvents);
        // Takes the pattern from the first type in force, so the cell names a type the song
        // already knows.
        cell->SetPattern(m_song->GetActiveFormulas(chords).GetAt(0)->GetPresentMask() | 1u);
        section.SetSegment(track, 0, *cell);
        // Collects the types the cells name into the song's own set, which the sheet then renames.
        // This must follow SetSegment, or the new cell would not be counted.
        ASSERT_TRUE(m_song->UpdateFormulaSets());
        ASSERT_GT(m_song->GetSongFormulas(chords).GetCount(), 0);
        const std::string name = m_song->GetSongFormulas(chords).GetAt(0)->GetName();
        // Saved after the setup above, so that it differs from the later state only by the
        // command.
        const std::string before = SavedSong(*m_song);
        // Makes sure the type is not there beforehand. Otherwise finding it later would say
        // nothing about the sheet.
        ASSERT_EQ(m_song->GetActiveFormulas(chords).FindById(kAddedType), nullptr);

        m_dialogs.partSheet = [&] { return std::make_unique<RenamingSheet>(*m_song, partId); };
        Begin(112);
        m_song->SetupPart(partId, 0, 0, 0);
        End();
        EXPECT_EQ(m_song->GetSongFormulas(chords).GetAt(0)->GetName(), name + " edited");
        const std::string after = SavedSong(*m_song);
        // If the edit did not reach the saved bytes, the comparisons after undo and redo would
        // pass without proving anything.
        ASSERT_NE(after, before);
        EXPECT_NE(m_song->GetActiveFormulas(chords).FindById(kAddedType), nullptr) << "kept aside, offered";

        ASSERT_TRUE(m_song->Undo(true));
        EXPECT_EQ(m_song->GetSongFormulas(chords).GetAt(0)->GetName(), name);
        // Looks up the renamed type in the set in force by its mask, since its index may differ
        // between the two sets.
        EXPECT_EQ(m_song->GetActiveFormulas(chords).FindById(m_song->GetSongFormulas(chords).GetAt(0)->GetPresentMask())
                      ->GetName(),
            name)
            << "the types in force follow the song's";
        EXPECT_EQ(SavedSong(*m_song), before);
        EXPECT_EQ(m_song->GetActiveFormulas(chords).FindById(kAddedType), nullptr) << "the added type left again";
        EXPECT_EQ(m_host.notices.back(), kRynNoticePartRecord);
        ASSERT_TRUE(m_song->Undo(false));
        EXPECT_EQ(SavedSong(*m_song), after);
        EXPECT_NE(m_song->GetActiveFormulas(chords).FindById(kAddedType), nullptr);
        // A second undo shows that redo left the step ready to be taken back again.
        ASSERT_TRUE(m_song->Undo(true));
        EXPECT_EQ(SavedSong(*m_song), before);
    }
}

TEST_F(SongCommandsTest, ProtectionDialogOnlyForAProtectedSong)
{
    // Without protection no dialog opens: the song only shows message 10498 with its name.
    EXPECT_FALSE(m_song->ShowProtection());
    EXPECT_EQ(m_host.ids, std::vector<int>{10498});
    EXPECT_EQ(m_host.texts, std::vector<std::string>{"song"});
    EXPECT_TRUE(m_dialogs.protectionShown.empty());

    m_song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_COPY;
    m_song->GetSongSettings().protectionPassword = "secret";
    m_song->GetSongSettings().publisher = 3;
    // Until the test sets an answer, the dialog counts as cancelled and the protection stays.
    EXPECT_FALSE(m_song->ShowProtection()) << "Cancel";
    EXPECT_EQ(m_dialogs.protectionShown, "song");
    m_dialogs.protection = [](CRynSong& song) { return song.CheckProtectionPassword("secret"); };
    Begin(139);
    EXPECT_TRUE(m_song->ShowProtection());
    End();
    // The right password clears flags, password and publisher together, and undo brings the flags
    // back.
    EXPECT_EQ(m_song->GetSongSettings().protectionFlags, 0u);
    EXPECT_TRUE(m_song->GetSongSettings().protectionPassword.empty());
    EXPECT_EQ(m_song->GetSongSettings().publisher, 0u);
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().protectionFlags, RYN_PROTECT_PREVENT_COPY);
}

// Save As of a song not saved yet proposes its title, cleaned for a file name; a song
// without a title, or whose title leaves nothing, proposes "Untitled".
TEST_F(SongCommandsTest, SaveAsOfANewSongProposesItsTitle)
{
    struct Case {
        const char* title;
        const char* proposed;
    };
    const Case cases[] = {{"My: Song?", "My Song"}, {"Two Sections", "Two Sections"}, {"", "Untitled"}, {"??", "Untitled"}};
    for (const Case& c : cases) {
        m_song->GetCredits().SetTitle(c.title);
        m_host.requests.clear();
        // An empty path makes Save As ask the host for one. With a path, as further down, it saves
        // without asking.
        EXPECT_FALSE(m_song->DoSaveAs({})) << "the dialog is cancelled";
        ASSERT_EQ(m_host.requests.size(), 1u) << c.title;
        EXPECT_EQ(m_host.requests[0].initialName, c.proposed) << c.title;
    }
    // A song that has a file keeps proposing its file's name.
    m_song->GetCredits().SetTitle("Another Title");
    ASSERT_TRUE(m_song->DoSaveAs((m_folder / "work.vrs").string()));
    m_host.requests.clear();
    m_song->DoSaveAs({});
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].initialName, "work.vrs");
}

TEST_F(SongCommandsTest, PackageProposesACleanNameAndWritesAReadableCopy)
{
    m_song->GetCredits().SetTitle("Open Song");
    // Gives the song a file, whose name without extension is the fallback in the cases below.
    EXPECT_TRUE(m_song->DoSaveAs((m_folder / "work.vrs").string()));
    m_song->PackageSong();
    EXPECT_TRUE(m_host.requests.empty()) << "Cancel in the wizard ends the command";
    EXPECT_EQ(m_dialogs.packageState.songTitle, "Open Song");
    EXPECT_FALSE(m_dialogs.packageState.isStyle);

    struct Case {
        const char* title;
        const char* proposed;
    };
    // The title ../.. leaves nothing usable as a file name, so work is proposed, just as for an
    // empty title.
    const Case cases[] = {{"My: Song?", "My Song"}, {"../..", "work"}, {"", "work"}};
    for (const Case& c : cases) {
        m_host.requests.clear();
        // This answer stays set after the loop, and the later PackageSong calls use it with the
        // last case. That works because c refers to an element of cases, which lives until the end
        // of the test.
        m_dialogs.package = [&](RynPackageOptions& options) {
            options.title = c.title;
            options.protectionFlags = RYN_PROTECT_PREVENT_EDITING;
            options.password = "pw";
            return true;
        };
        m_song->PackageSong();
        ASSERT_EQ(m_host.requests.size(), 1u);
        EXPECT_EQ(m_host.requests[0].initialName, c.proposed) << c.title;
        EXPECT_EQ(m_host.requests[0].captionId, 10500);
        EXPECT_EQ(m_host.requests[0].folderId, 205);
        ASSERT_EQ(m_host.requests[0].filters.size(), 1u);
        EXPECT_EQ(m_host.requests[0].filters[0].stringId, 10309);
    }

    m_host.ids.clear();
    m_host.chosenPath = (m_folder / "package.vrs").string();
    m_song->PackageSong();
    EXPECT_EQ(m_host.ids, std::vector<int>{10501});
    // The package is opened in a second song, so the flags checked are those read from the file.
    auto copy = NewSong(false);
    ASSERT_TRUE(copy->OnOpenDocument(m_host.chosenPath));
    EXPECT_EQ(copy->GetSongSettings().protectionFlags, RYN_PROTECT_PREVENT_EDITING);
    EXPECT_EQ(m_song->GetSongSettings().protectionFlags, 0u) << "the open song stays as it was";
    EXPECT_EQ(m_song->GetPath(), (m_folder / "work.vrs").string());

    // A folder that cannot be written: message 6234, nothing left behind.
    m_host.ids.clear();
    m_host.chosenPath = (m_folder / "missing" / "package.vrs").string();
    m_song->PackageSong();
    EXPECT_EQ(m_host.ids, std::vector<int>{6234});
    EXPECT_EQ(m_host.texts, std::vector<std::string>{m_host.chosenPath});
    EXPECT_FALSE(fs::exists(m_folder / "missing"));

    // Accented letters in the path read as they are spelled, whether the copy is written or not.
    for (const char* folder : {"Chansons \xC3\xA9t\xC3\xA9", "Manquant \xC3\xA9t\xC3\xA9/sous"}) {
        // Only the folder without a slash is created. The other stays missing, so its round takes
        // the path of the failed write.
        if (std::string(folder).find('/') == std::string::npos)
            fs::create_directories(m_folder / folder);
        m_host.ids.clear();
        m_host.texts.clear();
        m_host.chosenPath = (m_folder / folder / "package.vrs").string();
        m_song->PackageSong();
        ASSERT_EQ(m_host.texts.size(), 1u) << folder;
        // The path is UTF-8, where the accented letter is the bytes C3 A9. The message must hold
        // the single byte E9 instead, and no C3 may be left over.
        EXPECT_NE(m_host.texts[0].find("\xE9t\xE9/"), std::string::npos) << m_host.texts[0];
        EXPECT_EQ(m_host.texts[0].find("\xC3"), std::string::npos) << m_host.texts[0];
    }
}

TEST_F(SongCommandsTest, ImportWarnsAtBeginnerLevelAndTakesTheWizardsSong)
{
    // Cancel in the file dialog: only the level warning was shown.
    m_song->ImportMidi();
    EXPECT_EQ(m_host.ids, std::vector<int>{10620});
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests[0].captionId, 10287);
    EXPECT_EQ(m_host.requests[0].folderId, 203);
    ASSERT_EQ(m_host.requests[0].filters.size(), 2u);
    EXPECT_EQ(m_host.requests[0].filters[0].stringId, 10304);
    EXPECT_EQ(m_host.requests[0].filters[1].stringId, 6251);

    // Serves as the result of the wizard. The choice below only points into this song, so it has
    // to live through the import.
    auto wizard = NewSong(false);
    // Differs from the 16 of the open song, so a change shows that the settings were taken over.
    wizard->GetSongSettings().lineLength = 12;
    // Found in the wizard's section but also used for the open song at the end, which relies on
    // both having the same tracks in the same order.
    const int melody = wizard->GetSections().GetAt(0)->FindTrack(0x400);
    {
        // The wizard's section holds one note in the melody's first bar.
        CRynSection& section = *wizard->GetSections().GetAt(0);
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(melody)->CreateSegment();
        cell->Copy(*section.GetSegment(melody, 0), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        CRynSegmentEvent e;
        cell->Insert(0, e.MakeNote(144, 64, 100), false);
        section.SetSegment(melody, 0, *cell);
    }
    // With item 216 at 2 the level warning no longer appears: the ids cleared here are still empty
    // after two more imports.
    m_host.items[216] = 2;
    m_host.ids.clear();
    m_host.chosenPath = "/music/tune.mid";
    m_song->ImportMidi();
    EXPECT_EQ(m_dialogs.importedPath, "/music/tune.mid");
    EXPECT_EQ(m_song->GetSongSettings().lineLength, 16) << "Cancel in the wizard changes nothing";

    m_dialogs.import = [&](RynImportChoice& choice) {
        choice.section = wizard->GetSections().GetAt(0);
        choice.properties = &wizard->GetSongSettings();
        choice.title = "Tune";
        choice.copyright = "2001 Someone";
        return true;
    };
    m_song->ImportMidi();
    EXPECT_TRUE(m_host.ids.empty());
    EXPECT_EQ(m_song->GetSongSettings().lineLength, 12);
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "Tune");
    // The one note put into the wizard's section has arrived in the open song.
    EXPECT_EQ(Section().GetSegment(melody, 0)->GetCount(), 1);
    EXPECT_TRUE(m_song->IsModified());
    EXPECT_EQ(m_host.notices.back(), kRynNoticeContentsReplaced);
}

TEST_F(SongCommandsTest, AStyleIsVerifiedBeforeEverySave)
{
    const std::string path = (m_folder / "groove.vry").string();
    const std::string songPath = (m_folder / "groove.vrs").string();
    ASSERT_TRUE(m_song->DoSaveAs(songPath));
    EXPECT_TRUE(m_dialogs.verified.empty()) << "a song is not verified";

    m_song->GetSongSettings().isStyle = true;
    m_dialogs.verifyAnswer = false;
    EXPECT_FALSE(m_song->DoSaveAs(path));
    // When a path is passed in, the dialog is given that path.
    EXPECT_EQ(m_dialogs.verified, std::vector<std::string>{path});
    EXPECT_FALSE(fs::exists(path)) << "Cancel in the dialog abandons the save";

    m_dialogs.verifyAnswer = true;
    ASSERT_TRUE(m_song->DoSaveAs(path));
    const std::string saved = ReadWhole(path);
    // Changes the song, so that a save going ahead despite the refusal would alter the bytes of
    // the file.
    m_song->GetCredits().SetTitle("Changed");
    m_dialogs.verifyAnswer = false;
    EXPECT_FALSE(m_song->DoFileSave());
    EXPECT_EQ(m_dialogs.verified.back(), path);
    EXPECT_EQ(ReadWhole(path), saved);

    // Item 214 off, or a copy made without windows: no dialog.
    m_host.items[214] = 0;
    const size_t asked = m_dialogs.verified.size();
    EXPECT_TRUE(m_song->DoFileSave());
    auto quiet = NewSong(false);
    quiet->GetSongSettings().isStyle = true;
    // Switches the item back on, so that only the missing windows can explain why the quiet song
    // asks nothing.
    m_host.items[214] = 1;
    EXPECT_TRUE(quiet->DoSaveAs((m_folder / "quiet.vry").string()));
    // Compared with the count before both saves, as verified keeps the entries of the earlier
    // ones.
    EXPECT_EQ(m_dialogs.verified.size(), asked);
}

// Save As asks for the new name after the check: the dialog shows the file the style was last
// saved as, and "not saved yet" only for a style that never was.
TEST_F(SongCommandsTest, SaveAsVerifiesAStyleUnderItsCurrentFile)
{
    m_song->GetSongSettings().isStyle = true;
    m_host.chosenPath = (m_folder / "first.vry").string();
    ASSERT_TRUE(m_song->DoSaveAs({}));
    // The check runs before the host is asked for a name, so even the path already set in
    // chosenPath is not shown.
    EXPECT_EQ(m_dialogs.verified, std::vector<std::string>{""}) << "a style never saved has no file yet";

    m_host.chosenPath = (m_folder / "second.vry").string();
    ASSERT_TRUE(m_song->DoSaveAs({}));
    // The second save still shows the first file: the song's path changes only after the check,
    // once the new file is chosen.
    EXPECT_EQ(m_dialogs.verified.back(), (m_folder / "first.vry").string());
    EXPECT_EQ(m_song->GetPath(), m_host.chosenPath);
}

} // namespace
