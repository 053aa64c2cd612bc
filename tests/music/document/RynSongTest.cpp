/*
 * Exercises a song document through its real settings, sections, archives and files, in a
 * temporary folder named after the process. A scripted host stands in for the user: a test queues
 * the answers, calls the document, then compares the recorded message ids, texts and commands.
 * Songs made as interactive are expected to ask and to report, the others to stay quiet and leave
 * results with the caller. The edit tests share one interactive song and bracket their changes in
 * a transaction, so that one undo takes them back together.
 */
#include "music/document/RynSong.h"
#include "tests/support/TestHome.h"

#include "AssertCapture.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSongSettings.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/events/RynSegment.h"
#include "music/song/RynCell.h"
#include "music/document/RynSectionArray.h"
#include "music/song/RynSection.h"
#include "music/tracks/RynSegmentArray.h"
#include "tests/music/song/SectionFixture.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynMusicEventTypes.h"
#include "framework/document/KepCommandRefresh.h"
#include "framework/foundation/KepArchive.h"
#include "common/VrxProduct.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/shell/MemoryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Plays the user at the document's message boxes. Each message takes the next queued answer, and
// what the document showed or sent is kept for the test to compare.
class AnsweringHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        ids.push_back(stringId);
        // Texts hold the fields of the latest message, while ids keep growing; a test that expects
        // two messages can check both ids but just the last texts.
        texts.clear();
        for (const KepMessageField& field : fields)
            texts.push_back(field.text);
        // Running out of answers counts as Cancel, so an unexpected question makes the document
        // refuse instead of going ahead.
        if (answers.empty())
            return kKepIdCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Reports that no name was chosen, which is why the tests hand full paths to DoSaveAs.
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    // The post flag is kept beside the id because tests tell the two ways apart: the protection
    // command is expected with true, the credits notice with false.
    void SendAppCommand(int id, bool post) override { commands.emplace_back(id, post); }
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    // A refresh of the window's commands, noted among the messages.
    static constexpr int kRefreshed = -1;
    // Used from the front, one per message. Assigning a new list also drops answers left over from
    // an earlier step.
    std::deque<int> answers;
    // Grows until a test clears it. The opening tests also push kRefreshed here, which puts
    // refreshes and messages in one sequence whose order can be compared.
    std::vector<int> ids;
    std::vector<std::string> texts;
    std::vector<std::pair<int, bool>> commands;
};

// Gives each test an empty folder and an installed host, and takes both away again afterwards.
class SongTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's files.
        // Tests in one process reuse the name, which works because TearDown removes the folder.
        m_folder = KesTestHome() / ("kes-song-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        KepSetDocHost(&m_host);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it has to be cleared before
        // the fixture is destroyed.
        KepSetDocHost(nullptr);
        fs::remove_all(m_folder);
    }
    // With interactive true the song asks and notifies through the host. With false the same calls
    // go ahead without a question, as the protection test shows for editing.
    std::unique_ptr<CRynSong> NewSong(bool interactive)
    {
        return std::make_unique<CRynSong>(interactive, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    }
    // Reads in binary so that two versions of a file can be compared byte for byte. A file that
    // cannot be opened gives an empty string.
    static std::string Slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
    AnsweringHost m_host;
};

TEST_F(SongTest, ProtectionNamesTheFirstBlockingKindAndOffersDetails)
{
    auto song = NewSong(true);
    song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_COPY;
    // The song prevents copying, so asking about editing alone passes and shows nothing; the id
    // list checked below still holds a single message.
    EXPECT_TRUE(song->CheckEditAllowed(RYN_PROTECT_PREVENT_EDITING, true));
    // Yes asks for the details: the edit is still refused, but the command that opens the
    // protection settings is sent as well.
    m_host.answers = {kKepIdYes};
    // The mask asks about two bits at once, 0x0100 and 0x0004. The refusal names Prevent Copy, the
    // one protection set on this song.
    EXPECT_FALSE(song->CheckEditAllowed(0x0104, true));
    ASSERT_EQ(m_host.ids, std::vector<int>{10591});
    EXPECT_EQ(m_host.texts, (std::vector<std::string>{"song", "Prevent Copy"}));
    EXPECT_EQ(m_host.commands, (std::vector<std::pair<int, bool>>{{kRynCommandSongProtection, true}}));

    auto quiet = NewSong(false);
    quiet->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_COPY;
    // The same flag and the same mask do not stop a song that is not interactive.
    EXPECT_TRUE(quiet->CheckEditAllowed(0x0104, true));
}

TEST_F(SongTest, PreventResaveStillAsksBeforeChangesAreDropped)
{
    auto song = NewSong(true);
    // Saved before the flag is set, so the song already has a file and the later save is a resave,
    // the case this protection is about.
    ASSERT_TRUE(song->DoSaveAs((m_folder / "locked.vrs").string()));
    song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_RESAVE;
    song->SetModifiedFlag(true);
    // Yes meets the protection and keeps the song open; No discards the changes.
    m_host.answers = {kKepIdYes, kKepIdOk};
    EXPECT_FALSE(song->SaveModified());
    // The first id is the question about the changes, the second the protection message that its
    // Yes runs into. Both were answered, and the song still must not be closed.
    EXPECT_EQ(m_host.ids, (std::vector<int>{6232, 10591}));
    m_host.answers = {kKepIdNo};
    EXPECT_TRUE(song->SaveModified());
    m_host.answers = {};
    EXPECT_FALSE(song->SaveModified()); // an unanswered question is Cancel
}

TEST_F(SongTest, ProtectionPasswordIsStoredHashedAndOldPlainValuesStillWork)
{
    auto song = NewSong(false);
    song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EDITING;
    song->GetSongSettings().protectionPassword = "opensesame";
    // Before the first save the field holds the password as typed, and the check has to accept
    // that form too.
    EXPECT_TRUE(song->CheckProtectionPassword("opensesame"));
    const fs::path path = m_folder / "protected.vrs";
    ASSERT_TRUE(song->DoSaveAs(path.string()));
    // Saving replaces the value in the open song as well, so the field can no longer be compared
    // with the typed text; CheckProtectionPassword is the way to test it.
    EXPECT_TRUE(PasswordHashIsHashed(song->GetSongSettings().protectionPassword));

    auto read = NewSong(false);
    ASSERT_TRUE(read->OnOpenDocument(path.string()));
    EXPECT_TRUE(PasswordHashIsHashed(read->GetSongSettings().protectionPassword));
    EXPECT_TRUE(read->CheckProtectionPassword("opensesame"));
    // One extra character at the end must fail, which shows that the whole password counts and not
    // just its beginning.
    EXPECT_FALSE(read->CheckProtectionPassword("opensesame!"));
}

TEST_F(SongTest, PackageOfASongWithAnOldPlainPasswordHoldsNoPlainText)
{
    const std::string plain = "Tr0ub4dor&3";
    // An older file: a protected song whose password was stored as typed.
    auto source = NewSong(false);
    source->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EDITING;
    // The older file is made from a current archive: header and sections are copied over
    // unchanged, and only ProtPwd in the Song section is put back to plain text.
    CKepArchive current("Vorlane Archive");
    source->WriteArchive(current);
    CKepArchive old("Vorlane Archive");
    old.SetHeader(current.GetType(), current.GetSubtype(), current.GetVersion(), current.GetCreator(),
        current.GetAuthor(), current.GetEncrypt());
    for (int i = 0; i < current.GetSectionCount(); ++i) {
        KepStringMap map = current.GetSectionMap(i);
        if (current.GetSectionName(i) == "Song")
            map["ProtPwd"] = plain;
        old.AddSection(current.GetSectionName(i), map);
    }
    CMemoryFile oldFile;
    ASSERT_TRUE(old.Write(oldFile));

    auto song = NewSong(false);
    CMemoryFile oldIn(oldFile.Bytes());
    CKepArchive oldRead("Vorlane Archive");
    // Read and ReadArchive both return 0 for success, so the result must not be tested as a
    // boolean.
    ASSERT_EQ(oldRead.Read(oldIn, 0), 0);
    ASSERT_EQ(song->ReadArchive(oldRead, 0), 0);
    // Reading alone has to leave the old value usable, before anything has been saved again.
    EXPECT_TRUE(song->CheckProtectionPassword(plain));

    RynPackageOptions options;
    options.title = "Packaged";
    CMemoryFile package;
    ASSERT_TRUE(song->WriteToMemory(package, options));
    // This searches the bytes as written. They are enciphered, so a plain value inside would not
    // show here; the loop below therefore searches the deciphered values as well.
    EXPECT_EQ(package.Bytes().find(plain), std::string::npos);
    // Deciphered, the package holds the check and nothing of the plain text.
    CMemoryFile in(package.Bytes());
    CKepArchive packaged("Vorlane Archive");
    ASSERT_EQ(packaged.Read(in, 0), 0);
    ASSERT_NE(packaged.GetEncrypt(), 0u);
    for (int i = 0; i < packaged.GetSectionCount(); ++i) {
        for (const auto& [key, value] : packaged.GetSectionMap(i))
            EXPECT_EQ(value.find(plain), std::string::npos) << packaged.GetSectionName(i) << "/" << key;
    }
    // Leaving out the plain text must not lose the password: the hash carried by the package still
    // has to match what the user once typed.
    auto reopened = NewSong(false);
    ASSERT_EQ(reopened->ReadArchive(packaged, 0), 0);
    EXPECT_TRUE(PasswordHashIsHashed(reopened->GetSongSettings().protectionPassword));
    EXPECT_TRUE(reopened->CheckProtectionPassword(plain));
}

TEST_F(SongTest, SaveInterruptedAtAnyByteLeavesTheOriginal)
{
    auto song = NewSong(false);
    song->GetCredits().SetTitle("Original");
    const fs::path path = m_folder / "song.vrs";
    ASSERT_TRUE(song->DoSaveAs(path.string()));
    const std::string original = Slurp(path);
    song->GetCredits().SetTitle("Changed and a good deal longer than before");

    // By default this signal ends the process when a write passes the file size limit. Ignored, it
    // lets the write fail with an error that the save can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Tries the limits 0, 97, 194 and so on to just past the size of the old file, so the save
    // breaks off at many different places.
    for (rlim_t limit = 0; limit < original.size() + 64; limit += 97) {
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, which is what allows the process
        // to raise the soft one again.
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        const bool ok = song->DoFileSave();
        // Restored before the checks, because the limit holds for the whole process and would also
        // cut off test output that goes to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_FALSE(ok) << limit;
        EXPECT_EQ(Slurp(path), original) << limit;
        // The folder may hold the song and nothing else, so a failed save must not leave a
        // temporary file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 1) << limit;
    }
    // The failed attempts must not have spoiled the open song: with the limit gone the same call
    // succeeds and the new title reaches the file.
    EXPECT_TRUE(song->DoFileSave());
    EXPECT_NE(Slurp(path), original);
}

TEST_F(SongTest, StyleDisplayNameAndKindWord)
{
    auto style = NewSong(false);
    // Setting this flag is enough: the display name, the kind word and the extension all follow
    // from it. The mark is set off from the name by two spaces.
    style->GetSongSettings().isStyle = true;
    EXPECT_EQ(style->GetDisplayName("Bossa"), "Bossa  [Style]");
    std::string type;
    std::string extension;
    EXPECT_EQ(style->GetTypeNames(type, extension), 1);
    EXPECT_EQ(type, "Style");
    EXPECT_EQ(extension, "vry");
    auto song = NewSong(false);
    EXPECT_EQ(song->GetDisplayName("Blue"), "Blue");
}

} // namespace

namespace {

// Adds one interactive song and short helpers for changing it inside an undo transaction.
class SongEditTest : public SongTest {
protected:
    // Changes made from here to End form a single undo step. No cell and no range are passed, so
    // the step is not tied to a place in the song.
    void Begin(uint16_t code) { m_song->GetUndoManager().BeginTransaction(code, 0, kRynNoneCell, kRynNoneCellRange, nullptr); }
    void End() { m_song->GetUndoManager().EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr); }
    uint16_t FirstPart() const { return m_song->GetSongSettings().GetParts().GetAt(0)->trackId; }
    // Returns 0 when the part has no pan event, so a missing pan and a pan of 0 look the same. The
    // part must exist, since the lookup result is used without a check.
    uint16_t Pan(uint16_t part) const
    {
        const CKepEventKernel* pan = m_song->GetSongSettings().GetParts().Lookup(part)->controllerState.Find(RYN_MUSIC_PAN);
        return pan ? pan->GetWord(0) : 0;
    }
    void SetUp() override
    {
        // The base goes first so that the host is installed before the interactive song is made.
        SongTest::SetUp();
        m_song = NewSong(true);
    }
    // Destroyed with the fixture, which is after TearDown, so no host is set any more when the
    // song goes away.
    std::unique_ptr<CRynSong> m_song;
};

TEST_F(SongEditTest, MuteToggleUndoesAndRedoes)
{
    const uint16_t part = FirstPart();
    Begin(113);
    m_song->ToggleMute(part);
    End();
    EXPECT_TRUE(m_song->IsPartMuted(part));
    // The argument gives the direction: true undoes, false redoes.
    EXPECT_TRUE(m_song->Undo(true));
    EXPECT_FALSE(m_song->IsPartMuted(part));
    EXPECT_TRUE(m_song->Undo(false));
    EXPECT_TRUE(m_song->IsPartMuted(part));
    EXPECT_EQ(m_host.commands.front().first, kRynNoticePartMute);
}

TEST_F(SongEditTest, PanAndMasterTempoRecordOnlyRealChanges)
{
    const uint16_t part = FirstPart();
    const uint16_t pan = Pan(part);
    Begin(114);
    // True selects the pan, false the level. The value passed is the one the part already has.
    m_song->SetPartPanOrLevel(part, true, pan);
    End();
    EXPECT_EQ(m_song->GetUndoManager().GetCount(true), 0); // the same value records nothing

    Begin(114);
    // Has to differ from the starting pan, or nothing would be recorded and the undo below would
    // have no step to take back.
    m_song->SetPartPanOrLevel(part, true, 1000);
    End();
    EXPECT_EQ(Pan(part), 1000);
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(Pan(part), pan);

    const int32_t tempo = m_song->GetSongSettings().GetTempo();
    Begin(117);
    // True selects the tempo here, as the check on GetTempo shows.
    m_song->SetMasterValue(true, 900);
    End();
    EXPECT_EQ(m_song->GetSongSettings().GetTempo(), 900);
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetSongSettings().GetTempo(), tempo);
}

TEST_F(SongEditTest, GeneralReplayRestoresCreditsAndStaffWithTheirNotices)
{
    Begin(105);
    // The title is changed directly on the credits, so their old state has to be recorded by hand
    // beforehand. The staff settings go through the song's own setter and need no such call.
    m_song->GetUndoManager().RecordCredits(&m_song->GetCredits());
    m_song->GetCredits().SetTitle("Changed");
    CStaffSettings staff;
    staff.Init(1, 0);
    // Starts from the song's own staff settings, so the quantization is the one value that
    // differs.
    staff.CopyFrom(m_song->GetStaffSettings(), true);
    staff.m_quant = 8;
    m_song->SetStaffSettings(staff);
    End();
    // Drops the notices of the edit itself, leaving just those sent by the undo.
    m_host.commands.clear();
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "");
    EXPECT_EQ(m_song->GetStaffSettings().m_quant, 4);
    std::vector<int> sent;
    for (const auto& command : m_host.commands)
        sent.push_back(command.first);
    // Staff comes before credits, the reverse of the order in which they were changed, and the
    // structure notice closes the replay.
    EXPECT_EQ(sent, (std::vector<int>{kRynNoticeStaffChanged, kRynNoticeCredits, kRynNoticeSongStructure}));
}

} // namespace

namespace {

TEST_F(SongTest, PackagedCopyTakesProtectionOnlyWhenTheSongHasNone)
{
    struct Case {
        uint32_t own;
        uint32_t chosen;
        uint32_t packaged;
    };
    // In the first case the song has no protection and the copy takes the chosen flag. In the
    // second it prevents editing already: the copy keeps that flag, and the chosen one is not
    // added to it.
    const Case cases[] = {{0, RYN_PROTECT_PREVENT_COPY, RYN_PROTECT_PREVENT_COPY}, {RYN_PROTECT_PREVENT_EDITING, RYN_PROTECT_PREVENT_COPY, RYN_PROTECT_PREVENT_EDITING}};
    for (const Case& c : cases) {
        auto song = NewSong(false);
        song->GetSongSettings().protectionFlags = c.own;
        RynPackageOptions options;
        options.title = "Packaged";
        options.protectionFlags = c.chosen;
        options.password = "secret";
        CMemoryFile file;
        ASSERT_TRUE(song->WriteToMemory(file, options));
        EXPECT_EQ(song->GetSongSettings().protectionFlags, c.own); // the open song stays as it was
        // The title from the options goes into the copy, not into the open song.
        EXPECT_EQ(song->GetCredits().GetTitle(), "");
        auto packaged = NewSong(false);
        CMemoryFile in(file.Bytes());
        CKepArchive archive("Vorlane Archive");
        ASSERT_EQ(archive.Read(in, 0), 0);
        ASSERT_EQ(packaged->ReadArchive(archive, 0), 0);
        EXPECT_EQ(packaged->GetSongSettings().protectionFlags, c.packaged);
        EXPECT_EQ(packaged->GetCredits().GetTitle(), "Packaged");
        // Checked for both cases: whichever protection the copy ends up with, the password from
        // the options may not appear in it as typed.
        EXPECT_EQ(packaged->GetSongSettings().protectionPassword.find("secret"), std::string::npos);
    }
}

TEST_F(SongTest, RemovingProtectionIsOneUndoableStep)
{
    auto song = NewSong(true);
    // Set directly and before the transaction, so these two lines are not part of the step that
    // gets undone.
    song->GetSongSettings().protectionFlags = RYN_PROTECT_PREVENT_EDITING;
    song->GetSongSettings().protectionPassword = "pw";
    song->GetUndoManager().BeginTransaction(139, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    song->RemoveProtection();
    song->GetUndoManager().EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr);
    EXPECT_FALSE(song->IsProtected());
    EXPECT_TRUE(song->GetSongSettings().protectionPassword.empty());
    ASSERT_TRUE(song->Undo(true));
    EXPECT_TRUE(song->IsProtected());
    // Flags and password come back together, and the password returns exactly as it was, not
    // hashed, because no save took place in between.
    EXPECT_EQ(song->GetSongSettings().protectionPassword, "pw");
}

} // namespace

namespace {

TEST_F(SongTest, SavingAsAStyleAsksAndConverts)
{
    auto song = NewSong(true);
    // With No the save is called off completely: it returns false, writes not a single byte and
    // leaves the song a song.
    m_host.answers = {kKepIdNo};
    CMemoryFile refused;
    EXPECT_FALSE(song->WriteToFile(refused, "/tmp/x.vry", ".vry"));
    EXPECT_EQ(refused.Bytes(), "");
    EXPECT_FALSE(song->IsStyle());
    EXPECT_EQ(m_host.ids, std::vector<int>{kRynMsgConvertToStyle});

    // With Yes the open song itself becomes a style, not just the written data.
    m_host.answers = {kKepIdYes};
    CMemoryFile style;
    EXPECT_TRUE(song->WriteToFile(style, "/tmp/x.vry", ".vry"));
    EXPECT_TRUE(song->IsStyle());
    EXPECT_NE(style.Bytes().find("Type=vry"), std::string::npos);

    // Back to a song without a question.
    m_host.ids.clear();
    CMemoryFile plain;
    EXPECT_TRUE(song->WriteToFile(plain, "/tmp/x.vrs", ".vrs"));
    EXPECT_FALSE(song->IsStyle());
    EXPECT_TRUE(m_host.ids.empty());
}

TEST_F(SongTest, AnUntitledSongSavedUnderANewNameTellsItsTitleOnce)
{
    auto song = NewSong(true);
    // Counts the credits notices that were sent directly, over the whole test; the list is never
    // cleared here, so the expected count stays at 1.
    const auto titleNotices = [&] {
        return std::count(m_host.commands.begin(), m_host.commands.end(), std::make_pair(kRynNoticeCredits, false));
    };
    // The song has no title, so its new file name changes what is shown as one, and that is told
    // once.
    ASSERT_TRUE(song->DoSaveAs((m_folder / "First.vrs").string()));
    EXPECT_EQ(titleNotices(), 1);
    ASSERT_TRUE(song->DoFileSave());
    CMemoryFile copy;
    std::string shown;
    ASSERT_TRUE(song->SaveToFile(copy, shown));
    EXPECT_EQ(titleNotices(), 1) << "the same path, or a copy, keeps the title";
    song->GetCredits().SetTitle("Named");
    ASSERT_TRUE(song->DoSaveAs((m_folder / "Second.vrs").string()));
    EXPECT_EQ(titleNotices(), 1) << "a song with a title of its own keeps it";
}

} // namespace

namespace {

// The application lists a style as soon as it is saved: the handler runs once the file is in
// its place, only for a style and only for the document the user works on.
TEST_F(SongTest, SavingAStyleAnnouncesItOnceTheFileIsInPlace)
{
    std::vector<bool> announced; // whether the saved file existed when the handler ran
    // The handler reads this by reference at the time of the call, so it must name the target
    // before each save.
    fs::path expected;
    // The handler belongs to the class, not to one song, and refers to local variables of this
    // test; it is removed on the last line for that reason.
    CRynSong::SetStyleSavedHandler([&] { announced.push_back(fs::exists(expected)); });

    auto song = NewSong(true);
    expected = m_folder / "Plain.vrs";
    ASSERT_TRUE(song->DoSaveAs(expected.string()));
    EXPECT_TRUE(announced.empty()) << "a song is no style";

    m_host.answers = {kKepIdYes};
    CMemoryFile converted;
    // The extension argument decides the kind: the path still ends in .vrs, yet the song becomes a
    // style.
    ASSERT_TRUE(song->WriteToFile(converted, expected.string(), ".vry"));
    ASSERT_TRUE(song->IsStyle());
    // Forgets whatever the conversion may have announced, so that the next check is about DoSaveAs
    // alone.
    announced.clear();
    expected = m_folder / "Swing.vry";
    ASSERT_TRUE(song->DoSaveAs(expected.string()));
    EXPECT_EQ(announced, std::vector<bool>{true});
    ASSERT_TRUE(song->DoFileSave());
    EXPECT_EQ(announced, (std::vector<bool>{true, true})) << "saving the style again lists the change";

    // A failed save announces nothing.
    announced.clear();
    // The folder in this path was never created, so the file cannot be written.
    EXPECT_FALSE(song->DoSaveAs((m_folder / "missing" / "Other.vry").string()));
    EXPECT_TRUE(announced.empty());

    auto quiet = NewSong(false);
    m_host.answers = {kKepIdYes};
    CMemoryFile quietConverted;
    ASSERT_TRUE(quiet->WriteToFile(quietConverted, "x.vry", ".vry"));
    expected = m_folder / "Quiet.vry";
    ASSERT_TRUE(quiet->DoSaveAs(expected.string()));
    EXPECT_TRUE(announced.empty()) << "a document nobody sees tells nobody";

    CRynSong::SetStyleSavedHandler({});
}

} // namespace

namespace {

TEST_F(SongTest, PartNotesLeaveOutTheSegmentBeingEdited)
{
    auto song = NewSong(false);
    CRynSection& section = *song->GetSections().GetAt(0);
    const int track = section.FindTrack(0x0400);
    ASSERT_GE(track, 0);
    // Works on a copy of the track. The song sees the split and the new notes only once
    // SetTrackArray puts the copy back.
    std::unique_ptr<CRynSegmentArray> array = section.GetTrackArray(track)->CreateLike();
    array->CopyFrom(*section.GetTrackArray(track));
    // Cutting at half the length gives two cells; cell 0 then gets note 60 and cell 1 note 67, so
    // each note tells which cell it came from.
    array->SplitAt(array->GetTotalLength() / 2);
    ASSERT_EQ(array->GetCount(), 2);
    for (int cell = 0; cell < 2; ++cell) {
        std::unique_ptr<CRynSegment> segment = array->CreateSegment();
        segment->Copy(*array->GetAt(cell), true);
        segment->SetFillMode(CRynSegment::kFillEvents);
        const CKepEventKernel note = sectiontest::Note(60, cell == 0 ? 60 : 67);
        segment->Insert(0, &note, false);
        array->SetAt(cell, *segment);
    }
    section.SetTrackArray(track, *array);
    const uint16_t id = section.GetDescriptor().id;

    CKepMidiMap notes;
    // KEP_NONE leaves no cell out, so both notes are counted.
    song->CollectPartNotes(notes, 0x0400, id, KEP_NONE);
    EXPECT_NE(notes.GetAt(60), 0);
    EXPECT_NE(notes.GetAt(67), 0);
    // Leaves out cell 1 and with it note 67. The same map is used again, so this also shows that
    // collecting starts from an empty map instead of adding to the earlier counts.
    song->CollectPartNotes(notes, 0x0400, id, 1);
    EXPECT_NE(notes.GetAt(60), 0);
    EXPECT_EQ(notes.GetAt(67), 0);
}

} // namespace

namespace {

TEST_F(SongTest, StyleLayoutMarksEveryFragmentInOrder)
{
    auto song = NewSong(false);
    song->GetSongSettings().ResetAsStyle();
    RynLayoutRecord layout;
    layout.substyleCount = 2;
    layout.mainBars = 4;
    layout.fillBars = 1;
    layout.introBars = 2;
    layout.endingBars = 0; // left out
    // The sections are brought in line with the reset settings first; the layout is then built
    // into section 0.
    song->GetSections().Rebuild(song->GetSongSettings());
    song->GetSections().BuildStyleLayout(0, song->GetSongSettings(), layout);
    const CRynSection& section = *song->GetSections().GetAt(0);
    // Each of the two substyles takes 4 main bars, two fills of 1 bar and 2 intro bars, which
    // makes 8, so 16 in all. By these lengths the markers fall on bars 0, 4, 5, 6, 8, 12, 13 and
    // 14.
    EXPECT_EQ(section.GetBarCount(), 2 * (4 + 1 + 1 + 2));
    std::vector<std::string> labels;
    for (int bar = 0; bar < section.GetBarCount(); ++bar) {
        if (section.HasMarker(bar))
            labels.push_back(section.GetMarkerLabel(bar));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Main A", "Fill In AA", "Fill In AB", "Intro A", "Main B", "Fill In BA",
                          "Fill In BB", "Intro B"}));
}

} // namespace

namespace {

TEST_F(SongTest, SectionBuildersAndChunksOutsideTheSectionsAreInternalFaults)
{
    auto song = NewSong(false);
    CRynSectionArray& sections = song->GetSections();
    const int count = sections.GetCount();
    // Collects the failed internal checks so that the test can go on and count them, one for each
    // of the three calls below.
    AssertCapture capture;
    // Valid indexes run from 0 to count - 1, so count and -1 are the nearest values outside at
    // either end.
    sections.BuildStyleLayout(count, song->GetSongSettings(), RynLayoutRecord());
    sections.BuildSimpleSection(-1, song->GetSongSettings(), RynLayoutRecord(), 0, 0, nullptr);
    CKepArchive archive("Test");
    sections.WriteChunks(count, archive);
    EXPECT_EQ(archive.GetSectionCount(), 0);
    ASSERT_EQ(capture.Count(), 3u);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // text begins with the code.
    for (const std::string& fault : capture.Faults())
        EXPECT_EQ(fault.rfind("A107@", 0), 0u) << fault;
    EXPECT_EQ(sections.GetCount(), count);
}

TEST_F(SongTest, OpeningNamesEachUnknownStyleOnce)
{
    auto song = NewSong(false);
    CRynSongParts& parts = song->GetSongSettings().GetParts();
    ASSERT_GE(parts.GetCount(), 3);
    // Two parts share the unknown name and a third uses a known one: the message must list the
    // first once and the other not at all.
    parts.GetAt(0)->styleName = "Nowhere";
    parts.GetAt(1)->styleName = "Nowhere";
    parts.GetAt(2)->styleName = "Pop 1";
    const fs::path path = m_folder / "styled.vrs";
    ASSERT_TRUE(song->DoSaveAs(path.string()));

    // Set after the save and before the opening, since the names are to be judged when the file is
    // read.
    CRynSong::SetStyleNameCheck([](const std::string& name) { return name == "Pop 1"; });
    static AnsweringHost* noted = nullptr;
    // Assigned separately because a static is initialized just once, while each run of the test
    // has a new host. Being static, it can be used in the lambda below without a capture.
    noted = &m_host;
    KepSetCommandRefresher([] { noted->ids.push_back(AnsweringHost::kRefreshed); });
    // Opening the file and opening it as an untitled copy (a downloaded song) report alike.
    const std::vector<std::pair<const char*, std::function<bool(CRynSong&)>>> opens = {
        {"open", [&](CRynSong& target) { return target.OnOpenDocument(path.string()); }},
        {"open as a copy",
         [&](CRynSong& target) {
             CMemoryFile file(Slurp(path));
             return target.OpenFromFile(file, "styled.vrs");
         }},
    };
    for (const auto& [how, open] : opens) {
        SCOPED_TRACE(how);
        auto opened = NewSong(true);
        // Each way of opening starts with an empty list, so its refresh and its message are
        // compared on their own.
        m_host.ids.clear();
        m_host.answers = {kKepIdOk};
        ASSERT_TRUE(open(*opened));
        // The window's commands are brought up to date before the message shows.
        ASSERT_EQ(m_host.ids, (std::vector<int>{AnsweringHost::kRefreshed, 10281}));
        EXPECT_EQ(m_host.texts, std::vector<std::string>{"- Nowhere\r\n"});
        EXPECT_EQ(opened->GetPath().empty(), std::string(how) == "open as a copy") << "a copy stays untitled";
    }
    // Both hooks outlast the test, and the refresher would go on using a host that no longer
    // exists.
    KepSetCommandRefresher(nullptr);
    CRynSong::SetStyleNameCheck(nullptr);
}

// Events of kinds the program does not know are dropped while the song is read; the user is
// told once which tracks lost how many, and the song counts as changed.
TEST_F(SongTest, OpeningReportsDroppedEventsOnceAndMarksTheSongChanged)
{
    auto source = NewSong(false);
    const fs::path saved = m_folder / "plain.vrs";
    ASSERT_TRUE(source->DoSaveAs(saved.string()));
    const CRynSection& section = *source->GetSections().GetAt(0);
    const uint16_t sectionId = section.GetDescriptor().id;
    const uint16_t partId = section.GetTrackId(0);
    const std::string partName = source->GetSongSettings().GetParts().Lookup(partId)->name;

    // One unknown event in the first bar, two in the first track's first cell.
    CMemoryFile in(Slurp(saved));
    CKepArchive archive(VrxGetArchiveSignature());
    ASSERT_EQ(archive.Read(in, 0), 0);
    CKepArchive out(VrxGetArchiveSignature());
    out.SetHeader(archive.GetType(), archive.GetSubtype(), archive.GetVersion(), archive.GetCreator(),
        archive.GetAuthor(), archive.GetEncrypt());
    for (int i = 0; i < archive.GetSectionCount(); ++i) {
        KepStringMap map = archive.GetSectionMap(i);
        // The chunk with part number 0 holds the section's own events, which the report lists
        // under Control.
        if (archive.GetSectionName(i) == RynSectionChunkName(sectionId, 0))
            map["000"] += "|0,37000000";
        if (archive.GetSectionName(i) == RynSectionChunkName(sectionId, partId))
            map["000"] += "|0,37000000|0,37000001";
        out.AddSection(archive.GetSectionName(i), map);
    }
    CMemoryFile written;
    ASSERT_TRUE(out.Write(written));
    const fs::path path = m_folder / "unknown.vrs";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is opened below.
    std::ofstream(path, std::ios::binary) << written.Bytes();
    const std::string report = "Control :  1 Event(s)\n" + partName + " :  2 Event(s)\n";

    static AnsweringHost* noted = nullptr;
    noted = &m_host;
    KepSetCommandRefresher([] { noted->ids.push_back(AnsweringHost::kRefreshed); });
    auto opened = NewSong(true);
    m_host.answers = {kKepIdOk};
    ASSERT_TRUE(opened->OnOpenDocument(path.string()));
    ASSERT_EQ(m_host.ids, (std::vector<int>{AnsweringHost::kRefreshed, 10521}));
    EXPECT_EQ(m_host.texts, (std::vector<std::string>{"song", report}));
    // Once shown, the report is emptied; a song that shows nothing keeps it, as checked at the
    // end.
    EXPECT_TRUE(opened->GetLoadReport().empty());
    EXPECT_TRUE(opened->IsModified());
    // The unknown events are gone from the song: saving it writes none of them.
    const fs::path resaved = m_folder / "resaved.vrs";
    ASSERT_TRUE(opened->DoSaveAs(resaved.string()));
    CMemoryFile again(Slurp(resaved));
    CKepArchive check(VrxGetArchiveSignature());
    ASSERT_EQ(check.Read(again, 0), 0);
    // 3700000 is the common beginning of 37000000 and 37000001, so one search finds either event.
    for (int i = 0; i < check.GetSectionCount(); ++i)
        for (const auto& [key, value] : check.GetSectionMap(i))
            EXPECT_EQ(value.find("3700000"), std::string::npos) << check.GetSectionName(i) << " " << key;

    // A document nobody looks at shows nothing and keeps the report for its caller.
    auto quiet = NewSong(false);
    m_host.ids.clear();
    ASSERT_TRUE(quiet->OnOpenDocument(path.string()));
    EXPECT_TRUE(m_host.ids.empty());
    EXPECT_EQ(quiet->GetLoadReport(), report);
    // Unlike the interactive song, this one is not marked as changed, although the same events
    // were dropped.
    EXPECT_FALSE(quiet->IsModified());
    KepSetCommandRefresher(nullptr);
}

} // namespace
