/*
 * Drives a document through new, open, save, save as and close on real files, checking both what
 * lands on disk and what the user would have been asked. A scripted host takes its answers from a
 * queue, so a test fills the queue before the call and reads the recorded messages after it. The
 * document under test stores one string in one archive section and has switches that make its
 * write fail. The fixture registers the host globally and moves the temporary folder, and undoes
 * both at the end. Saved text is checked by opening the file in a second document, not by looking
 * at the first.
 */
#include "framework/document/KepDoc.h"
#include "tests/support/TestHome.h"

#include "framework/foundation/KepArchive.h"
#include "platform/shell/MemoryFile.h"
#include "platform/shell/PlatformFile.h"
#include "platform/shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cerrno>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One message as the document asked for it. The two field vectors run in parallel, so fields[1]
// and fieldIds[1] describe the same field, given as text or as a string number.
struct ShownMessage {
    int id;
    std::vector<std::string> fields;
    std::vector<int> fieldIds;
    unsigned style;
};

// Answers the document's questions from a queue and records what it was asked.
class ScriptedHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned style) override
    {
        ShownMessage shown{stringId, {}, {}, style};
        for (const KepMessageField& field : fields) {
            shown.fields.push_back(field.text);
            shown.fieldIds.push_back(field.stringId);
        }
        messages.push_back(shown);
        // The message is recorded before this test, so one without a queued answer is still seen.
        // It gets Cancel, which means an unexpected question is never agreed to; some tests rely
        // on this to dismiss an error message.
        if (answers.empty())
            return kKepIdCancel;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        requests.push_back(request);
        // An empty dialogPath plays the user cancelling the dialog. The request is recorded either
        // way.
        if (dialogPath.empty())
            return false;
        result.path = dialogPath;
        result.openInNewWindow = dialogNewWindow;
        result.extension = ".vrs";
        return true;
    }
    int GetNewDocCount(int add) override
    {
        // Returns the count from before the addition. With newDocs at 1, adding 1 returns 1 and
        // leaves 2; adding 0 would only read it.
        const int before = newDocs;
        newDocs += add;
        return before;
    }
    void UpdateFrameTitle() override { ++titleUpdates; }
    void AddRecentFile(const std::string& path) override { recent.push_back(path); }
    void NewWindow(const std::string& path) override { newWindows.push_back(path); }
    void SendAppCommand(int, bool) override {}
    // Begin and end move one counter in opposite directions, so 0 after an operation shows that
    // every begin had its end.
    void BeginStatusProgress(int, int) override { ++progressDepth; }
    void EndStatusProgress() override { --progressDepth; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    std::deque<int> answers;
    std::vector<ShownMessage> messages;
    std::vector<KepFileDialogRequest> requests;
    std::string dialogPath;
    bool dialogNewWindow = false;
    int newDocs = 0;
    int titleUpdates = 0;
    int progressDepth = 0;
    std::vector<std::string> recent;
    std::vector<std::string> newWindows;
};

// A file that takes a budget of bytes and then fails as a full disk does.
class FullDiskFile : public CPlatformFile {
public:
    FullDiskFile(CPlatformFile& file, size_t budget)
        : m_file(file)
        , m_budget(budget)
    {
    }
    int64_t Read(void* buffer, size_t size) override { return m_file.Read(buffer, size); }
    bool Write(const void* data, size_t size) override
    {
        // A write is taken whole or not at all. With a budget of 16, a write of 10 leaves 6, a
        // write of 7 then fails and uses up nothing, and a write of 6 would still pass. The error
        // number stays set after the first refusal.
        if (size > m_budget) {
            m_error = ENOSPC;
            return false;
        }
        m_budget -= size;
        return m_file.Write(data, size);
    }
    // Seeking and changing the length leave the budget alone: it counts bytes written in total, so
    // writing over the same place twice costs twice.
    bool SeekTo(uint64_t position) override { return m_file.SeekTo(position); }
    int64_t GetLength() override { return m_file.GetLength(); }
    bool SetLength(uint64_t length) override { return m_file.SetLength(length); }
    int GetError() const override { return m_error; }

private:
    // Held by reference, so the wrapped file must outlive this object.
    CPlatformFile& m_file;
    size_t m_budget;
    int m_error = 0;
};

// A document whose contents are one text value in one section.
class TextDoc : public CKepDoc {
public:
    explicit TextDoc(bool interactive)
        : CKepDoc(interactive)
    {
    }
    void OnDocumentReplaced() override { ++replaced; }
    void WriteContents(CKepArchive& archive) override
    {
        archive.SetHeader("vrs", 0, 1, "test", "", 0);
        KepStringMap map;
        map["Text"] = text;
        archive.AddSection("Body", map);
    }
    int ReadContents(CKepArchive& archive, int) override
    {
        // The count is tested first, so the name of section 0 is not requested from an archive
        // that has no sections. Any other shape returns a nonzero message number, which makes the
        // open fail.
        if (archive.GetSectionCount() != 1 || archive.GetSectionName(0) != "Body")
            return 6283;
        const KepStringMap& map = archive.GetSectionMap(0);
        const auto it = map.find("Text");
        // A section without the key reads as empty text and is not an error.
        text = it == map.end() ? std::string() : it->second;
        return 0;
    }
    int GetTypeNames(std::string& typeName, std::string& extension) const override
    {
        // Messages are expected to show this name in lower case, as "song". The extension is given
        // without its dot, unlike the one the host's dialog returns.
        typeName = "Song";
        extension = "vrs";
        return 0;
    }
    void DeleteContents() override
    {
        // Both the base state and the text must go, since the tests expect an empty text once a
        // replacement has been agreed to.
        CKepDoc::DeleteContents();
        text.clear();
    }
    // Fails after writing part of the file, as a full disk would.
    bool WriteToFile(CPlatformFile& file, std::string_view path, std::string_view extension) override
    {
        // The real writer runs here against a budget of 16 bytes, so the failure carries ENOSPC as
        // its cause. This switch wins over failWrite.
        if (fullDisk) {
            FullDiskFile full(file, 16);
            return CKepDoc::WriteToFile(full, path, extension);
        }
        if (!failWrite)
            return CKepDoc::WriteToFile(file, path, extension);
        // Leaves eight bytes in the file and then reports failure without setting an error number,
        // which tests a broken write whose cause is unknown.
        file.Write("[Vorlane", 8);
        return false;
    }

    bool failWrite = false;
    bool fullDisk = false;

    std::string text;
    int replaced = 0;
};

class KepDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files in the temporary folder open without a path, so the test's own files must lie
        // outside it wherever the build tree is (it may itself be under /tmp): the temporary
        // folder becomes a folder of the test's own.
        const std::string id = std::to_string(::getpid());
        // The process id in both names keeps test programs that run at the same time out of each
        // other's folders.
        m_temp = KesTestHome() / ("kes-doc-temp-" + id);
        m_folder = KesTestHome() / ("kes-doc-" + id);
        fs::create_directories(m_temp);
        fs::create_directories(m_folder);
        const char* saved = std::getenv("TMPDIR");
        // The value is copied because setenv may invalidate the pointer getenv returned. The
        // optional keeps an unset variable apart from one set to nothing, so that TearDown can
        // restore either.
        m_savedTemp = saved ? std::optional<std::string>(saved) : std::nullopt;
        ::setenv("TMPDIR", m_temp.c_str(), 1);
        KepSetDocHost(&m_host);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it must be cleared before
        // the fixture is destroyed.
        KepSetDocHost(nullptr);
        if (m_savedTemp)
            ::setenv("TMPDIR", m_savedTemp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        fs::remove_all(m_folder);
        fs::remove_all(m_temp);
    }
    std::string Slurp(const fs::path& path)
    {
        // Binary mode matters because callers compare files byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string SavedSong(const std::string& name, const std::string& text)
    {
        // This document is not interactive, so making the file leaves no messages or recent files
        // in the host to upset a test's counts.
        TextDoc doc(false);
        doc.text = text;
        const std::string path = (m_folder / name).string();
        // An EXPECT is used because the fatal ASSERT macros compile only in functions that return
        // void.
        EXPECT_TRUE(doc.DoSaveAs(path));
        return path;
    }

    fs::path m_temp;
    fs::path m_folder;
    std::optional<std::string> m_savedTemp;
    ScriptedHost m_host;
};

TEST_F(KepDocTest, TitlesCountNewDocumentsAndDropTheOwnExtension)
{
    TextDoc doc(true);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    // The host hands back 1 as the earlier count and moves to 2, and the document is titled with
    // the new number.
    m_host.newDocs = 1;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "Untitled2");
    EXPECT_EQ(doc.replaced, 1);
    EXPECT_EQ(m_host.newDocs, 2);

    // The extension is matched without regard to case, so .VRS is dropped; a foreign one such as
    // .mid stays in the title.
    EXPECT_EQ(doc.MakeTitleFromPath("/songs/Blue Moon.VRS"), "Blue Moon");
    EXPECT_EQ(doc.MakeTitleFromPath("/songs/Blue Moon.mid"), "Blue Moon.mid");
    EXPECT_EQ(doc.MakeTitleFromPath("noext"), "noext");
    // A name the file system holds in UTF-8 is titled in the program's own text; other bytes stay.
    EXPECT_EQ(doc.MakeTitleFromPath("/songs/Caf\xC3\xA9.vrs"), "Caf\xE9");
    // A lone E9 byte is not valid UTF-8, so it is kept as it is. Both spellings of the name
    // therefore end in the same title.
    EXPECT_EQ(doc.MakeTitleFromPath("/songs/Caf\xE9.vrs"), "Caf\xE9");
}

TEST_F(KepDocTest, SaveAsWritesTheFileAndOpenReadsItBack)
{
    const std::string path = SavedSong("one.vrs", "hello");
    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.text, "hello");
    EXPECT_EQ(doc.GetPath(), path);
    EXPECT_EQ(doc.GetTitle(), "one");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(m_host.recent, std::vector<std::string>{path});
    EXPECT_EQ(m_host.progressDepth, 0);

    // A quoted command-line path opens the file inside the quotes.
    TextDoc quoted(true);
    // The text after the closing quote is ignored.
    ASSERT_TRUE(quoted.OnOpenDocument("\"" + path + "\" --extra"));
    EXPECT_EQ(quoted.text, "hello");
}

TEST_F(KepDocTest, ModifiedDocumentAsksBeforeItIsReplaced)
{
    struct Case {
        int answer;
        bool proceeds;
        bool saved;
    };
    const Case cases[] = {
        {kKepIdYes, true, true},
        {kKepIdNo, true, false},
        {kKepIdCancel, false, false},
        {0, false, false}, // a question that could not be shown counts as Cancel
    };
    for (const Case& c : cases) {
        // The file is written afresh in each round, because the Yes round leaves "after" in it.
        const std::string path = SavedSong("ask.vrs", "before");
        TextDoc doc(true);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.text = "after";
        doc.SetModifiedFlag(true);
        m_host.messages.clear();
        m_host.answers = {c.answer};
        EXPECT_EQ(doc.OnNewDocument(), c.proceeds) << c.answer;
        ASSERT_EQ(m_host.messages.size(), 1u);
        EXPECT_EQ(m_host.messages[0].id, kKepMsgSaveChanges);
        EXPECT_EQ(m_host.messages[0].fields, (std::vector<std::string>{"song", "ask"}));
        EXPECT_EQ(m_host.messages[0].style, kKepMbYesNoCancel | kKepMbIconQuestion);
        TextDoc reread(false);
        ASSERT_TRUE(reread.OnOpenDocument(path));
        EXPECT_EQ(reread.text, c.saved ? "after" : "before") << c.answer;
        // Going ahead empties the document whether or not it was saved; refusing must leave the
        // unsaved text in place.
        EXPECT_EQ(doc.text, c.proceeds ? "" : "after") << c.answer;
    }
}

// The file system spells names in UTF-8; a message shows the program's own text, so a path with
// accented letters reads as it is spelled.
TEST_F(KepDocTest, MessagesNameAFileWithAccentedLettersAsItIsSpelled)
{
    TextDoc doc(true);
    const fs::path folder = m_folder / "Chansons \u00e0 \u00e9couter";
    fs::create_directories(folder);
    const fs::path empty = folder / "Leere D\u00e4tei.vrs";
    // The file exists but has no bytes, so it opens and then fails to read. That gives the read
    // error, while the name that was never created gives the message that it cannot be opened.
    std::ofstream(empty).close();
    // The literal is split after E9 because a hex escape takes every hex digit that follows, and
    // the "c" of "couter" is one.
    const std::string shown = (m_folder / "Chansons \xE0 \xE9" "couter" / "Leere D\xE4tei.vrs").string();
    const std::string missing = (m_folder / "Chansons \xE0 \xE9" "couter" / "Fehlt \xFC.vrs").string();
    m_host.answers = {kKepIdOk, kKepIdOk};
    EXPECT_FALSE(doc.OnOpenDocument(empty.string()));
    EXPECT_FALSE(doc.OnOpenDocument((folder / "Fehlt \u00fc.vrs").string()));
    ASSERT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[0].id, kKepMsgReadError);
    EXPECT_EQ(m_host.messages[0].fields[0], shown);
    EXPECT_EQ(m_host.messages[1].id, kKepMsgCannotOpen);
    EXPECT_EQ(m_host.messages[1].fields[0], missing);
}

TEST_F(KepDocTest, FailedOpenReportsAndKeepsTheDocument)
{
    const std::string good = SavedSong("good.vrs", "kept");
    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(good));
    doc.SetModifiedFlag(true);
    // No answers the question about unsaved changes, and Ok dismisses the read error that follows.
    m_host.answers = {kKepIdNo, kKepIdOk};

    const fs::path bad = m_folder / "bad.vrs";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the document opens the file.
    std::ofstream(bad) << "not an archive";
    EXPECT_FALSE(doc.OnOpenDocument(bad.string()));
    ASSERT_EQ(m_host.messages.size(), 2u);
    EXPECT_EQ(m_host.messages[1].id, kKepMsgReadError);
    EXPECT_EQ(m_host.messages[1].fields[0], bad.string());
    EXPECT_NE(m_host.messages[1].fieldIds[1], 0); // the archive's own message
    EXPECT_EQ(doc.GetPath(), good);
    // Answering No gives up the changes only if the new file loads. As it did not, the document
    // keeps its path and is still marked as modified.
    EXPECT_TRUE(doc.IsModified());

    m_host.messages.clear();
    // Only the save question has an answer queued; the error message after it gets the host's
    // Cancel.
    m_host.answers = {kKepIdNo};
    EXPECT_FALSE(doc.OnOpenDocument((m_folder / "missing.vrs").string()));
    ASSERT_EQ(m_host.messages.back().id, kKepMsgCannotOpen);
    EXPECT_EQ(doc.GetPath(), good);
}

TEST_F(KepDocTest, FailedSaveLeavesTheOldFileByteForByte)
{
    const std::string path = SavedSong("keep.vrs", "original");
    const std::string before = Slurp(path);
    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.text = "changed";
    doc.SetModifiedFlag(true);
    doc.failWrite = true;
    EXPECT_FALSE(doc.DoFileSave());
    // Saving under the same name must protect the old file just as a plain save does.
    EXPECT_FALSE(doc.DoSaveAs(path));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 1); // no temporary left behind

    // A folder that does not exist cannot take the file: message 6233.
    doc.failWrite = false;
    EXPECT_FALSE(doc.DoSaveAs((m_folder / "no" / "such.vrs").string()));
    EXPECT_EQ(m_host.messages.back().id, kKepMsgCannotCreate);
    EXPECT_EQ(doc.GetPath(), path);
}

// Two windows on one song: the later save asks before it writes over what the other saved.
TEST_F(KepDocTest, SaveAsksBeforeReplacingAFileChangedSinceItWasOpened)
{
    const std::string path = SavedSong("shared.vrs", "first");
    TextDoc mine(true);
    TextDoc theirs(true);
    // Both documents open the file before either one saves, so each starts from the same state on
    // disk.
    ASSERT_TRUE(mine.OnOpenDocument(path));
    ASSERT_TRUE(theirs.OnOpenDocument(path));
    theirs.text = "theirs";
    theirs.SetModifiedFlag(true);
    ASSERT_TRUE(theirs.DoFileSave());
    EXPECT_TRUE(m_host.messages.empty()) << "nothing changed under the window that saved";

    mine.text = "mine";
    mine.SetModifiedFlag(true);
    // The box offers only Yes and No, but a Cancel result must refuse the save as well.
    for (const int answer : {kKepIdNo, kKepIdCancel}) {
        m_host.messages.clear();
        m_host.answers = {answer};
        EXPECT_FALSE(mine.DoFileSave());
        ASSERT_EQ(m_host.messages.size(), 1u);
        EXPECT_EQ(m_host.messages[0].id, kKepMsgChangedOnDisk);
        EXPECT_EQ(m_host.messages[0].fields, (std::vector<std::string>{path, "song"}));
        EXPECT_EQ(m_host.messages[0].style, kKepMbYesNo | kKepMbIconExclamation);
        EXPECT_TRUE(mine.IsModified());
        TextDoc reread(false);
        ASSERT_TRUE(reread.OnOpenDocument(path));
        EXPECT_EQ(reread.text, "theirs");
    }
    // Closing asks to save; the save asks again, and No there keeps both the file and the song.
    m_host.messages.clear();
    // Yes answers the question about unsaved changes, and No then refuses to write over the other
    // window's version. Closing has to fail here, or the text would be lost.
    m_host.answers = {kKepIdYes, kKepIdNo};
    EXPECT_FALSE(mine.CanClose());
    EXPECT_EQ(m_host.messages.back().id, kKepMsgChangedOnDisk);

    m_host.messages.clear();
    m_host.answers = {kKepIdYes};
    EXPECT_TRUE(mine.DoFileSave());
    EXPECT_FALSE(mine.IsModified());
    TextDoc reread(false);
    ASSERT_TRUE(reread.OnOpenDocument(path));
    EXPECT_EQ(reread.text, "mine");
    // Its own file again: the next save asks nothing.
    m_host.messages.clear();
    mine.SetModifiedFlag(true);
    EXPECT_TRUE(mine.DoFileSave());
    EXPECT_TRUE(m_host.messages.empty());
}

// The temporary file's name must fit wherever the song's own name fits.
TEST_F(KepDocTest, SongsWithNamesUpToTheFileSystemsLimitSave)
{
    // The length includes the extension: 255 means 251 letters and ".vrs", the longest name that
    // common Linux file systems accept.
    for (const size_t length : {100u, 243u, 244u, 250u, 255u}) {
        const std::string name = std::string(length - 4, 'n') + ".vrs";
        TextDoc doc(true);
        doc.text = "long";
        const std::string path = (m_folder / name).string();
        m_host.messages.clear();
        ASSERT_TRUE(doc.DoSaveAs(path)) << length;
        EXPECT_TRUE(m_host.messages.empty());
        doc.text = "again";
        // The first save created the file; this one replaces an existing file, so both ways are
        // tried at each length.
        doc.SetModifiedFlag(true);
        ASSERT_TRUE(doc.DoFileSave()) << length;
        TextDoc reread(false);
        ASSERT_TRUE(reread.OnOpenDocument(path));
        EXPECT_EQ(reread.text, "again");
        // With the song itself removed, anything still in the folder must be a leftover temporary
        // file.
        fs::remove(path);
        EXPECT_TRUE(fs::is_empty(m_folder)) << "no temporary file left beside " << length;
    }
}

TEST_F(KepDocTest, ASaveOnAFullDiskSaysTheDiskIsFull)
{
    const std::string path = SavedSong("full.vrs", "original");
    const std::string before = Slurp(path);
    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.text = "changed";
    doc.SetModifiedFlag(true);
    doc.fullDisk = true;
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(m_host.messages.size(), 1u);
    const ShownMessage& shown = m_host.messages[0];
    // The write-error message with the cause after it, as one text.
    EXPECT_EQ(shown.id, 0);
    ASSERT_EQ(shown.fields.size(), 1u);
    EXPECT_NE(shown.fields[0].find(path), std::string::npos);
    EXPECT_NE(shown.fields[0].find("disk is full"), std::string::npos) << shown.fields[0];
    EXPECT_EQ(shown.style, kKepMbOk | kKepMbIconExclamation);
    EXPECT_EQ(Slurp(path), before);
    EXPECT_TRUE(doc.IsModified());
}

// A real full disk: a small file system of its own, mounted where only this test sees it.
TEST_F(KepDocTest, ASaveOnARealFullFileSystemSaysTheDiskIsFull)
{
    const fs::path mountPoint = m_folder / "small";
    fs::create_directories(mountPoint);
    // The mount is made in a child process, so the test program keeps its own view of the file
    // system.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The ids are read before unshare, because inside a new user namespace they show as the
        // overflow id until a mapping is written.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Root may create a mount namespace directly. Other users need a user namespace along with
        // it, in which they hold the right to mount.
        const bool privateMounts = uid == 0 ? ::unshare(CLONE_NEWNS) == 0 : [&] {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                return false;
            // The kernel lets an unprivileged process write gid_map only after setgroups has been
            // denied, so this line must come first. The two maps then make the caller's own id 0
            // inside the namespace.
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            return true;
        }();
        // Making all mounts private first stops the small file system from spreading back to the
        // parent's namespace. Code 77 tells the parent to skip the test where the system forbids
        // any of this.
        if (!privateMounts || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=8k") != 0)
            ::_exit(77);
        TextDoc doc(true);
        // 64 KiB cannot fit in a file system of 8 KiB, so the write must run out of space.
        doc.text = std::string(64 * 1024, 'x');
        const bool saved = doc.DoSaveAs((mountPoint / "big.vrs").string());
        // The messages are recorded in the child's copy of the host, which the parent cannot see,
        // so the outcome is reduced to an exit code. Leaving through _exit skips TearDown, which
        // would remove the folders the parent still uses.
        const bool said = !m_host.messages.empty() && m_host.messages.back().id == 0 &&
                          m_host.messages.back().fields[0].find("disk is full") != std::string::npos;
        ::_exit(saved ? 1 : !said ? 2 : !fs::is_empty(mountPoint) ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this must hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private file system can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 saved, 2 no disk-full message, 3 a file left behind";
}

TEST_F(KepDocTest, SaveRefusesAReadOnlyFileAndKeepsTheModeOfAWritableOne)
{
    const std::string path = SavedSong("locked.vrs", "original");
    const std::string before = Slurp(path);
    // Replacing a file by renaming another over it needs write permission on the folder only, so
    // the file's own mode has to be checked for the save to be refused.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(path));
    doc.text = "changed";
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_FALSE(m_host.messages.empty());
    EXPECT_EQ(m_host.messages.back().id, kKepMsgCannotCreate);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Slurp(path), before);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 1);

    // Writable again, but only for its owner: the save keeps exactly that mode.
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(path, ownerOnly);
    EXPECT_TRUE(doc.DoFileSave());
    // Shows that the file really was rewritten, so the mode below is that of the saved file.
    EXPECT_NE(Slurp(path), before);
    EXPECT_EQ(fs::status(path).permissions(), ownerOnly);
}

TEST_F(KepDocTest, SaveThroughASymbolicLinkReplacesTheLinkedFileAndKeepsTheLink)
{
    const fs::path real = m_folder / "real";
    fs::create_directories(real);
    const std::string target = SavedSong("real/song.vrs", "original");
    const fs::path link = m_folder / "link.vrs";
    // The link's target is relative and is resolved from the folder that holds the link. Checking
    // it again after the save shows that it was not rewritten as a full path.
    fs::create_symlink(fs::path("real") / "song.vrs", link);

    TextDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(link.string()));
    EXPECT_EQ(doc.text, "original");
    doc.text = "changed";
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.DoFileSave());
    // Renaming the new file over the path as given would have put a plain file where the link was.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "song.vrs");
    TextDoc reread(false);
    ASSERT_TRUE(reread.OnOpenDocument(target));
    EXPECT_EQ(reread.text, "changed");
    // The temporary file was made beside the real file and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(real), {}), 1);
    // The count does not go into subfolders: the two entries are the link and the folder "real".
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), {}), 2);
}

TEST_F(KepDocTest, SaveOfANewDocumentProposesItsUntitledName)
{
    TextDoc doc(true);
    m_host.newDocs = 1;
    ASSERT_TRUE(doc.OnNewDocument());
    m_host.dialogPath = (m_folder / "named.vrs").string();
    ASSERT_TRUE(doc.DoFileSave());
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_FALSE(m_host.requests[0].open);
    EXPECT_EQ(m_host.requests[0].captionId, kKepMsgSaveCaption);
    EXPECT_EQ(m_host.requests[0].initialName, "Untitled2");
    EXPECT_EQ(doc.GetPath(), m_host.dialogPath);
    EXPECT_EQ(doc.GetTitle(), "named");

    // Without a path the name must come from the dialog, which now acts as cancelled, so the save
    // fails. A document that is not interactive fails too.
    m_host.dialogPath.clear();
    TextDoc cancelled(true);
    EXPECT_FALSE(cancelled.DoSaveAs({}));
    TextDoc quiet(false);
    EXPECT_FALSE(quiet.DoSaveAs({}));
}

// A document without a file of its own (a download opened as a copy) is titled after the
// name it came under; Save proposes that title spelled as the file system spells it.
TEST_F(KepDocTest, SaveOfAnUntitledCopyProposesItsAccentedTitleAsTheFileSystemSpellsIt)
{
    const std::string path = SavedSong("one.vrs", "hello");
    TextDoc doc(true);
    // The bytes are those of a real song, but they come from memory, so the document gets a title
    // and no path. That is why the save below goes to the dialog.
    CMemoryFile file(Slurp(path));
    ASSERT_TRUE(doc.OpenFromFile(file, "Caf\xC3\xA9.vrs"));
    EXPECT_EQ(doc.GetTitle(), "Caf\xE9");
    m_host.dialogPath = (m_folder / "Caf\xC3\xA9.vrs").string();
    ASSERT_TRUE(doc.DoFileSave());
    ASSERT_EQ(m_host.requests.size(), 1u);
    // The title holds one byte for the accented letter and the proposal holds two, so the text is
    // converted back to UTF-8 on its way to the dialog.
    EXPECT_EQ(m_host.requests[0].initialName, "Caf\xC3\xA9");
    EXPECT_TRUE(fs::exists(m_folder / "Caf\xC3\xA9.vrs"));
    EXPECT_EQ(doc.GetTitle(), "Caf\xE9");
}

TEST_F(KepDocTest, OpenInNewWindowLeavesThisDocumentAlone)
{
    TextDoc doc(true);
    doc.text = "mine";
    m_host.dialogPath = SavedSong("other.vrs", "theirs");
    m_host.dialogNewWindow = true;
    // An empty path brings up the dialog. The result is false although a file was chosen, because
    // it went to another window and this document opened nothing.
    EXPECT_FALSE(doc.OnOpenDocument({}));
    EXPECT_EQ(m_host.newWindows, std::vector<std::string>{m_host.dialogPath});
    EXPECT_EQ(doc.text, "mine");
}

TEST_F(KepDocTest, FileFromTheTemporaryFolderOpensWithoutAPath)
{
    const fs::path temp = fs::path(ShellTempFolder()) / ("kes-doc-temp-" + std::to_string(::getpid()) + ".vrs");
    fs::copy_file(SavedSong("t.vrs", "downloaded"), temp, fs::copy_options::overwrite_existing);
    TextDoc doc(true);
    const bool opened = doc.OnOpenDocument(temp.string());
    // Removed before the assertion, so a failed open does not leave the copy behind.
    fs::remove(temp);
    ASSERT_TRUE(opened);
    EXPECT_EQ(doc.text, "downloaded");
    EXPECT_TRUE(doc.GetPath().empty());
    EXPECT_TRUE(m_host.recent.empty());
}

TEST_F(KepDocTest, NonInteractiveDocumentNeverAsks)
{
    TextDoc doc(false);
    // The flag would make an interactive document ask before New.
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.OnOpenDocument((m_folder / "missing.vrs").string()));
    // Quotes with nothing between them give an empty path, which must fail quietly here.
    EXPECT_FALSE(doc.OnOpenDocument("\"\""));
    EXPECT_TRUE(m_host.messages.empty());
    EXPECT_EQ(doc.GetSerial(), 0);
}

} // namespace
