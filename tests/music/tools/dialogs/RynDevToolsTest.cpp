// The developer tools' batches over a folder of files: seek terms, validating and seeking MIDI
// files (read-only ones and other names left out, subfolders on request), and resaving songs.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/document/KepDocHost.h"
#include "music/song/RynSectionRefex.h"
#include "music/tools/dialogs/RynDevToolsDlg.h"
#include "music/tools/dialogs/RynMidiFileBatch.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A format-0 file of one track: controller 7, a pitch bend and a lyric.
std::vector<uint8_t> MidiBytes(uint8_t controller)
{
    // Each event begins with its delta time: three at time 0, then a note on and its note off,
    // 0x60 (96) ticks apart, and last the end-of-track event FF 2F 00, which closes the track.
    // Only the controller number differs between the files made here, so a seek for the bend or
    // the lyric matches all of them, while a seek for controller 7 tells them apart.
    const std::vector<uint8_t> events = {0x00, 0xB0, controller, 0x64, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xFF, 0x05, 0x03,
        'a', 'b', 'c', 0x60, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // The header gives length 6, format 0, one track and 96 ticks per quarter note. The track
    // length is a big-endian 32-bit number of which only the last byte is filled in, so the events
    // must stay below 256 bytes; they take 27 now.
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
        uint8_t(events.size())};
    bytes.insert(bytes.end(), events.begin(), events.end());
    return bytes;
}

// Makes the missing parent folders first, so a path such as sub/deep.MID can be written in one
// call. A file already there is replaced.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stands in as the document host for as long as it lives: it registers itself when constructed and
// clears the host when destroyed. The tests declare it before the dialog, so the dialog is
// destroyed first and has a host to the end. Messages are answered at once with the preset answer
// and kept for checking, so no test waits for a user.
class Answers : public CKepDocHost {
public:
    Answers() { KepSetDocHost(this); }
    ~Answers() override { KepSetDocHost(nullptr); }
    int ShowMessage(int, const std::vector<KepMessageField>& fields, unsigned) override
    {
        // Only the first field's text is kept. A message without fields still adds an empty entry,
        // so shown and waitingAtMessage stay the same length and can be matched by index.
        shown.push_back(fields.empty() ? std::string() : fields.front().text);
        // Takes the wait cursor's nesting depth at the moment the message appears: 0 means the
        // normal cursor was back, 1 that a batch still held the wait cursor.
        waitingAtMessage.push_back(waiting);
        return answer;
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override { }
    void AddRecentFile(const std::string&) override { }
    void NewWindow(const std::string&) override { }
    void SendAppCommand(int, bool) override { }
    void BeginStatusProgress(int, int) override { }
    void EndStatusProgress() override { }
    void BeginWaitCursor() override
    {
        ++waits;
        ++waiting;
    }
    void EndWaitCursor() override { --waiting; }
    std::vector<std::string> shown;
    std::vector<int> waitingAtMessage;
    // Counts every start of the wait cursor and never falls, whereas waiting is the balance of
    // starts and ends and must come back to 0.
    int waits = 0;
    int waiting = 0;
    int answer = kKepIdOk;
};

class RynDevToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and the framework then skips the test body, so no test
        // runs without its folder.
        ASSERT_TRUE(temp_.isValid());
        root_ = temp_.path().toStdString();
        Write(root_ / "good.mid", MidiBytes(7));
        // A valid file with controller 10 instead of 7: it counts as scanned and matches a seek
        // for any controller, but not one for controller 7.
        Write(root_ / "other.mid", MidiBytes(10));
        // Cut off after two of the four bytes of the header's length field, so it cannot be read
        // as a MIDI file.
        Write(root_ / "bad.mid", {'M', 'T', 'h', 'd', 0, 0});
        // The content is valid MIDI, so only the name can keep this file out of a batch. The
        // read-only file below is likewise valid, and either one would raise the expected counts
        // if it were scanned.
        Write(root_ / "notes.txt", MidiBytes(7));
        Write(root_ / "locked.mid", MidiBytes(7));
        fs::permissions(root_ / "locked.mid", fs::perms::owner_write, fs::perm_options::remove);
        // The upper-case extension checks that names are matched without regard to case; the
        // subfolder makes the file count only when recursion is on.
        Write(root_ / "sub" / "deep.MID", MidiBytes(7));
    }

    QTemporaryDir temp_;
    fs::path root_;
};

TEST_F(RynDevToolsTest, SeekTermsNameAMidiStatusAndAnOptionalValue)
{
    struct Case {
        const char* term;
        bool ok;
        uint16_t status;
        uint8_t value;
    };
    // A term is four hex digits, optionally followed by a space and two more. Without a value the
    // parser gives 128, one above the largest MIDI data byte (127), so it cannot be confused with
    // a real value. "0001" has the right shape but is refused, since it names no MIDI status.
    const Case cases[] = {
        {"00B0 07", true, 0x00B0, 7}, {"00E0", true, 0x00E0, 128}, {"FF05", true, 0xFF05, 128},
        {"00B007", false, 0, 0}, {"00B0 077", false, 0, 0}, {"00B0-07", false, 0, 0}, {"0001", false, 0, 0},
        {"zzzz", false, 0, 0}, {"", false, 0, 0},
    };
    for (const Case& k : cases) {
        uint16_t status = 0;
        uint8_t value = 0;
        ASSERT_EQ(CRynMidiFileBatch::ParseSeekTerm(k.term, status, value), k.ok) << k.term;
        // For a refused term only the return value is checked; the zeros in those rows are
        // fillers.
        if (k.ok) {
            EXPECT_EQ(status, k.status) << k.term;
            EXPECT_EQ(value, k.value) << k.term;
        }
    }
}

TEST_F(RynDevToolsTest, ValidationAndSeekingScanTheMidiFilesOfTheFolder)
{
    EXPECT_TRUE(CRynMidiFileBatch::ValidateMidiFile((root_ / "good.mid").string()));
    EXPECT_FALSE(CRynMidiFileBatch::ValidateMidiFile((root_ / "bad.mid").string()));
    // A file that does not exist is reported as invalid through the return value, like a damaged
    // one.
    EXPECT_FALSE(CRynMidiFileBatch::ValidateMidiFile((root_ / "missing.mid").string()));

    CRynMidiFileBatch batch;
    batch.SetFolder(root_.string(), true);
    std::vector<std::string> progress;
    std::string log = batch.Run(CRynMidiFileBatch::kValidate, {}, [&](const std::string& p) { progress.push_back(p); });
    // good, other, bad and sub/deep; the read-only file and the text file are left out.
    EXPECT_EQ(batch.GetScanned(), 4);
    EXPECT_EQ(batch.GetInvalid(), 1);
    EXPECT_NE(log.find("Error :   " + (root_ / "bad.mid").string() + "\r\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the log begins with the heading.
    EXPECT_EQ(log.rfind("Validate Midi Files\r\nIn Folder :  " + root_.string() + "\r\nRecursion :  Y\r\n\r\n", 0), 0u);
    EXPECT_NE(log.find("\r\n4 files scanned, 1 files invalid.\r\n"), std::string::npos);
    // The last progress report is an empty text.
    EXPECT_EQ(progress.back(), "");

    struct Seek {
        uint16_t status;
        uint8_t value;
        bool invert;
        bool subfolders;
        int found;
    };
    // With subfolders four files are scanned. Controller 7 is in two of them, so the inverted seek
    // finds the other two; bad.mid is among these because a file that cannot be read does not hold
    // the event. Value 128 accepts any value, which is why other.mid, with controller 10, matches
    // in the third row.
    const Seek seeks[] = {
        {0x00B0, 7, false, true, 2},    // good and deep
        {0x00B0, 7, true, true, 2},     // other and bad
        {0x00B0, 128, false, false, 2}, // good and other, not deep
        {0x00E0, 128, false, true, 3},
        {0xFF05, 128, false, true, 3},
        {0x00A0, 128, false, true, 0},
    };
    // One batch object serves all rows, so each run has to start its count afresh: the first three
    // rows would otherwise give 2, 4 and 6 instead of 2 each.
    for (const Seek& s : seeks) {
        batch.SetFolder(root_.string(), s.subfolders);
        batch.SetSeek(s.status, s.value, s.invert);
        // The text argument does not steer the search, which follows SetSeek; it is the wording
        // shown in the log's heading, as the run with "00B0 07" below shows. The progress callback
        // may be null.
        log = batch.Run(CRynMidiFileBatch::kSeek, "x", nullptr);
        EXPECT_EQ(batch.GetFound(), s.found) << std::hex << s.status << " " << int(s.value) << " " << s.invert;
    }
    batch.SetFolder(root_.string(), true);
    batch.SetSeek(0x00B0, 7, false);
    log = batch.Run(CRynMidiFileBatch::kSeek, "00B0 07", nullptr);
    EXPECT_NE(log.find("Found    1 :   " + (root_ / "good.mid").string() + "\r\n"), std::string::npos);
    EXPECT_EQ(log.rfind("Seek Event :  00B0 07\r\nIn Folder  :  ", 0), 0u);
}

TEST_F(RynDevToolsTest, TheDialogRefusesBadTermsAndResavesSongsIntoTheParentFolder)
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    Answers answers;
    CRynDevToolsDlg dialog(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass());
    dialog.SetShowLogs(false);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.IsDlgButtonChecked(CRynDevToolsDlg::kSubfolders));
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(CRynDevToolsDlg::kSeekTerm));
    ASSERT_NE(edit, nullptr);
    // Seven characters are just enough for the longest valid term, such as "00B0 07".
    EXPECT_EQ(edit->maxLength(), 7);
    dialog.SetFolder(root_.string());
    // The value has one digit where two are needed, so the term is refused with a message.
    edit->setText("00B0 7");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kSeek)), Qt::LeftButton);
    EXPECT_EQ(answers.shown, (std::vector<std::string> {"Invalid seek term."}));
    dialog.CheckDlgButton(CRynDevToolsDlg::kNot, true);
    edit->setText("FF05");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kSeek)), Qt::LeftButton);
    EXPECT_EQ(dialog.GetLogHeading(), " Seek Event : (NOT) FF05");
    EXPECT_NE(dialog.GetLog().find("1 files found."), std::string::npos);  // only bad.mid lacks lyrics
    // " Inc Subs" cleared: the folder alone is scanned.
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kSubfolders)), Qt::LeftButton);
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kValidate)), Qt::LeftButton);
    EXPECT_NE(dialog.GetLog().find("Recursion :  N\r\n"), std::string::npos);
    EXPECT_NE(dialog.GetLog().find("\r\n3 files scanned, 1 files invalid.\r\n"), std::string::npos);

    // Resaving: the parent holds files, so the tool asks first; Cancel changes nothing.
    const fs::path songs = root_ / "songs";
    fs::create_directories(songs);
    fs::copy_file(fs::path(KES_TEST_DATA) / "document" / "small.vrs", songs / "small.vrs");
    answers.answer = kKepIdCancel;
    // The result is the number of songs resaved, or -1 when the run was cancelled or refused. The
    // target is the parent of the given folder, here root_, which already holds the MIDI files and
    // so brings up the question.
    EXPECT_EQ(dialog.ResaveSongs(songs.string()), -1);
    EXPECT_FALSE(fs::exists(root_ / "small.vrs"));
    answers.answer = kKepIdOk;
    EXPECT_EQ(dialog.ResaveSongs(songs.string()), 1);
    EXPECT_TRUE(fs::exists(root_ / "small.vrs"));
    // The question asked beforehand is recorded in shown too, so the closing report is the last
    // entry.
    EXPECT_EQ(answers.shown.back(), "1 song files resaved to\n" + root_.string());
    // A folder without a parent is refused.
    EXPECT_EQ(dialog.ResaveSongs("/"), -1);
    EXPECT_EQ(answers.shown.back(), "The conversion folder must have a parent folder");
    dialog.EndDialog(2);
}

// The Inc Subs box decides, as the user clicks it, whether the batches go into subfolders.
TEST_F(RynDevToolsTest, ClickingIncSubsOffKeepsTheBatchesInTheChosenFolder)
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    Answers answers;
    CRynDevToolsDlg dialog(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass());
    dialog.SetShowLogs(false);
    ASSERT_TRUE(dialog.Create());
    dialog.SetFolder(root_.string());
    // Clicks the button as a user would and returns the log of that run, so the two runs can be
    // compared around the change of the box.
    const auto validate = [&dialog] {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kValidate)), Qt::LeftButton);
        return dialog.GetLog();
    };
    const std::string deep = (root_ / "sub" / "deep.MID").string();
    std::string log = validate();
    EXPECT_NE(log.find("Recursion :  Y"), std::string::npos) << log;
    EXPECT_NE(log.find("4 files scanned"), std::string::npos) << log;
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kSubfolders)), Qt::LeftButton);
    // Stops the test if the click did not clear the box, as the counts below would then say
    // nothing about recursion.
    ASSERT_FALSE(dialog.IsDlgButtonChecked(CRynDevToolsDlg::kSubfolders));
    log = validate();
    EXPECT_NE(log.find("Recursion :  N"), std::string::npos) << log;
    EXPECT_NE(log.find("3 files scanned"), std::string::npos) << log;
    dialog.EndDialog(2);
}

// Each batch runs under the wait cursor, and the cursor is back before a message speaks.
TEST_F(RynDevToolsTest, BatchesRunUnderTheWaitCursor)
{
    KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
    Answers answers;
    CRynDevToolsDlg dialog(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass());
    dialog.SetShowLogs(false);
    ASSERT_TRUE(dialog.Create());
    dialog.SetFolder(root_.string());
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kValidate)), Qt::LeftButton);
    // One start for the whole batch, although four files are scanned.
    EXPECT_EQ(answers.waits, 1);
    qobject_cast<QLineEdit*>(dialog.GetDlgItem(CRynDevToolsDlg::kSeekTerm))->setText("FF05");
    QTest::mouseClick(qobject_cast<QAbstractButton*>(dialog.GetDlgItem(CRynDevToolsDlg::kSeek)), Qt::LeftButton);
    EXPECT_EQ(answers.waits, 2);
    const fs::path songs = root_ / "songs";
    fs::create_directories(songs);
    fs::copy_file(fs::path(KES_TEST_DATA) / "document" / "small.vrs", songs / "small.vrs");
    // The preset answer is OK by default, so the question about the filled parent folder is
    // accepted and the resave goes ahead.
    EXPECT_EQ(dialog.ResaveSongs(songs.string()), 1);
    EXPECT_EQ(answers.waits, 3);
    EXPECT_EQ(answers.waiting, 0);
    // The question before and the count after are asked with the normal cursor.
    EXPECT_EQ(answers.waitingAtMessage, (std::vector<int>{0, 0}));
    dialog.EndDialog(2);
}

} // namespace
