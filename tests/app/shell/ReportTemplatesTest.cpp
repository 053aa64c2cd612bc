/*
 * Tests how CReportManager saves, lists and loads report templates, using real files in a
 * temporary folder. A scripted host stands in for the user: a test sets its answers and save path
 * before a call and reads the recorded messages afterwards. The usual pattern is to set an option,
 * save, change the option and load, then see which value the store holds. The name of the template
 * in force is kept in the hidden settings; an empty name means custom options, which decides
 * whether a load asks about saving first. The last test drives the same manager through the report
 * mode dialog.
 */
#include "app/product/ConfigManager.h"
#include "framework/printpages/KepReportModeDlg.h"
#include "app/shell/ReportManager.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "common/VrxProduct.h"
#include "platform/ui/KepForms.h"
#include "tests/support/TestData.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Answers the questions in order and records every message; the save dialog answers a path.
class TemplateHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        messages.push_back(stringId);
        // The second field carries the reason. A message with fewer fields leaves the earlier
        // reason in place, while firstField is renewed by each message.
        if (fields.size() > 1)
            lastReason = fields[1].stringId;
        firstField = fields.empty() ? std::string() : fields[0].text;
        // With no answer queued the user is taken to press OK, so tests that expect plain messages
        // need not script them.
        if (answers.empty())
            return kKepIdOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        ++dialogs;
        caption = request.captionId;
        typeName = request.typeName;
        result.path = savePath;
        // An empty savePath plays the part of a cancelled dialog.
        return !savePath.empty();
    }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int, bool) override {}
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}

    std::deque<int> answers;
    std::vector<int> messages;
    int lastReason = 0;
    std::string firstField;
    int dialogs = 0;
    int caption = 0;
    std::string typeName;
    std::string savePath;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The size is asked of the file system, which throws for a missing file, so the test fails
    // there instead of going on with empty bytes.
    std::string bytes(size_t(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    // An existing file is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
}

class ReportTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folder;
        // whatever an earlier process with the same id left is removed first.
        folder_ = (std::filesystem::temp_directory_path() / ("kes-templates-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // LoadTemplate and UpdateTemplateList look for names in this folder, so the tests never
        // list a user's own templates.
        store_.GetGeneralSettings()->SetString(101, folder_);
        store_.GetHiddenSettings()->SetReportText(5, "");
        KepSetDocHost(&host_);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer is cleared before the host is
        // destroyed.
        KepSetDocHost(nullptr);
        std::filesystem::remove_all(folder_);
    }
    // Saves the chord sheet's options as a template of that name; answers its path.
    std::string Save(const std::string& name)
    {
        // The path stays set after the call: a later SaveTemplate writes to the same file unless
        // the test changes it.
        host_.savePath = folder_ + "/" + name + ".vrt";
        EXPECT_TRUE(reports_.SaveTemplate(5));
        return host_.savePath;
    }
    int Margin() { return store_.GetPageSettings(5)->marginLeft; }
    std::string Current() { return store_.GetHiddenSettings()->GetReportText(5); }

    std::string folder_;
    CConfigManager store_;
    // Keeps a pointer to the store, which is therefore declared first and destroyed last.
    CReportManager reports_{&store_};
    TemplateHost host_;
};

} // namespace

TEST_F(ReportTemplatesTest, ASavedTemplateIsListedAndLoadsBackItsOptions)
{
    store_.GetPageSettings(5)->marginLeft = 33;
    store_.GetFrameSettings()->lineQuarters = 24;
    const std::string path = Save("Wide");
    EXPECT_EQ(host_.caption, 6230);
    EXPECT_EQ(host_.typeName, "Template");
    EXPECT_EQ(Current(), "Wide");
    CKepArchive archive(VrxGetArchiveSignature());
    ASSERT_TRUE(reports_.ReadTemplateFile(archive, path));
    EXPECT_EQ(archive.GetType(), "vrt");
    EXPECT_EQ(archive.GetSubtype(), 5);
    ASSERT_EQ(archive.GetSectionCount(), 3);
    EXPECT_EQ(archive.GetSectionName(0), "Frame");
    // Section maps hold text, so the margin 33 is compared as "33".
    EXPECT_EQ(archive.GetSectionMap(2).at("MarginL"), "33");

    // Other archives and the lyric sheet's templates stay out of the chord sheet's list.
    store_.GetPageSettings(5)->marginLeft = 40;
    Save("Narrow");
    host_.savePath = folder_ + "/Lyrics.vrt";
    ASSERT_TRUE(reports_.SaveTemplate(6));
    {
        std::string song = ReadAll(path);
        // Replaces eight characters with eight, turning a valid template into an archive of
        // another type. "Subtype=" does not match the search because of its small t.
        WriteAll(folder_ + "/song.vrs", song.replace(song.find("Type=vrt"), 8, "Type=vrs"));
    }
    WriteAll(folder_ + "/notes.txt", "not an archive");
    std::filesystem::create_directory(folder_ + "/Folder.vrt");
    KepTemplateList list;
    EXPECT_TRUE(reports_.UpdateTemplateList(list, 5));
    // The order of the files is not part of the test. Sorting makes list.selected meaningless, so
    // the selection is checked later on a freshly filled list.
    std::sort(list.items.begin(), list.items.end());
    // Listed names carry a leading space; LoadTemplate and the stored name do without it.
    EXPECT_EQ(list.items, (std::vector<std::string>{" Narrow", " Wide"}));

    store_.GetPageSettings(5)->marginLeft = 20;
    store_.GetFrameSettings()->lineQuarters = 0;
    ASSERT_TRUE(reports_.LoadTemplate(5, "Wide"));
    EXPECT_EQ(Margin(), 33);
    EXPECT_EQ(store_.GetFrameSettings()->lineQuarters, 24);
    EXPECT_EQ(Current(), "Wide");
    // The margin was changed after "Narrow" was saved, yet nothing is asked: the question depends
    // on the stored name being empty, not on a comparison with the file.
    EXPECT_TRUE(host_.messages.empty());
    ASSERT_TRUE(reports_.UpdateTemplateList(list, 5));
    EXPECT_EQ(list.items[size_t(list.selected)], " Wide");

    // Saving again under a name that exists replaces the file; the name is listed once.
    store_.GetPageSettings(5)->marginLeft = 50;
    Save("Wide");
    reports_.UpdateTemplateList(list, 5);
    EXPECT_EQ(std::count(list.items.begin(), list.items.end(), " Wide"), 1);
}

// A template named with accented letters is listed, chosen and remembered by its name as it
// reads; the file keeps the name the file system spells.
TEST_F(ReportTemplatesTest, AnAccentedTemplateNameReadsAsItIsSpelled)
{
    store_.GetPageSettings(5)->marginLeft = 33;
    // The path spells the accented letter as the two UTF-8 bytes C3 A9, while the list, the stored
    // name and messages use the single byte E9. Loading by the short form must therefore find the
    // file with the long one.
    const std::string path = Save("M\xC3\xA9lodie");
    EXPECT_EQ(Current(), "M\xE9lodie");
    KepTemplateList list;
    ASSERT_TRUE(reports_.UpdateTemplateList(list, 5));
    EXPECT_EQ(list.items, std::vector<std::string>{" M\xE9lodie"});
    EXPECT_EQ(list.selected, 0);

    store_.GetPageSettings(5)->marginLeft = 20;
    ASSERT_TRUE(reports_.LoadTemplate(5, "M\xE9lodie"));
    EXPECT_EQ(Margin(), 33);
    EXPECT_TRUE(host_.messages.empty());

    // A spoiled template is reported by its path as it reads.
    WriteAll(path, "not an archive");
    EXPECT_FALSE(reports_.LoadTemplate(5, "M\xE9lodie"));
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.firstField, folder_ + "/M\xE9lodie.vrt");
}

TEST_F(ReportTemplatesTest, CustomOptionsHeadTheListAndAreOfferedForSavingBeforeALoad)
{
    store_.GetPageSettings(5)->marginLeft = 33;
    Save("Wide");
    // Clearing the name turns the saved options into custom ones: the list gains a first line for
    // them and UpdateTemplateList answers false.
    store_.GetHiddenSettings()->SetReportText(5, "");
    KepTemplateList list;
    EXPECT_FALSE(reports_.UpdateTemplateList(list, 5));
    EXPECT_EQ(list.items, (std::vector<std::string>{" (custom settings)", " Wide"}));
    EXPECT_EQ(list.selected, 0);

    store_.GetPageSettings(5)->marginLeft = 20;
    host_.answers = {kKepIdCancel};
    EXPECT_FALSE(reports_.LoadTemplate(5, "Wide"));
    EXPECT_EQ(host_.messages, std::vector<int>{6254});
    // Cancel stops the load before any option changes, so the margin is still 20 and not the
    // template's 33.
    EXPECT_EQ(Margin(), 20);

    // Yes saves the custom options first (here as "Mine"), then loads.
    host_.answers = {kKepIdYes};
    host_.savePath = folder_ + "/Mine.vrt";
    EXPECT_TRUE(reports_.LoadTemplate(5, "Wide"));
    EXPECT_EQ(Margin(), 33);
    EXPECT_TRUE(std::filesystem::exists(host_.savePath));

    // No loses the custom options; Yes with the save dialog cancelled loads nothing.
    store_.GetHiddenSettings()->SetReportText(5, "");
    // The name is emptied again because the load above put "Wide" in force, and no question is
    // asked while a template is named.
    store_.GetPageSettings(5)->marginLeft = 21;
    host_.answers = {kKepIdYes};
    host_.savePath.clear();
    EXPECT_FALSE(reports_.LoadTemplate(5, "Wide"));
    EXPECT_EQ(Margin(), 21);
    host_.answers = {kKepIdNo};
    EXPECT_TRUE(reports_.LoadTemplate(5, "Mine"));
    // "Mine" was saved while the margin was 20, before "Wide" was loaded, so this also proves that
    // Yes stored the custom options and not the loaded 33.
    EXPECT_EQ(Margin(), 20);
}

// Options at their defaults are nothing to lose: choosing a template asks nothing.
TEST_F(ReportTemplatesTest, UnchangedOptionsLoadATemplateWithoutAQuestion)
{
    store_.GetPageSettings(5)->marginLeft = 33;
    Save("Wide");
    // Resets each group that a template of this report covers; a single changed group would count
    // as custom options and bring the question back.
    for (const KepTemplateGroup& group : reports_.GetTemplateGroups(5))
        store_.GetGroup(group.id)->ResetDefaults();
    store_.GetHiddenSettings()->SetReportText(5, "");
    const int defaultMargin = Margin();
    // If the default were 33 as well, the last check could not tell a load from no load.
    ASSERT_NE(defaultMargin, 33);

    host_.messages.clear();
    EXPECT_TRUE(reports_.LoadTemplate(5, "Wide"));
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(Margin(), 33);
}

TEST_F(ReportTemplatesTest, ABadTemplateShowsTheReadErrorAndChangesNoOption)
{
    store_.GetPageSettings(5)->marginLeft = 33;
    store_.GetFrameSettings()->lineQuarters = 8;
    const std::string good = ReadAll(Save("Good"));
    // The store now differs from the file in both groups (20 and 16 against 33 and 8), so even a
    // partly applied template would show.
    store_.GetPageSettings(5)->marginLeft = 20;
    store_.GetFrameSettings()->lineQuarters = 16;

    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        const size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Changes the first match only. A text that is not found fails the test but returns the
        // bytes unchanged, since a fatal assertion cannot be used in a function that returns a
        // value.
        return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
    };
    // Reason 6283 covers files that are recognisable archives with wrong contents for report 5;
    // bytes that are no archive give 6281 and an empty file 6280. "Cut" ends just before [Page],
    // so its frame section is whole and still must not be applied.
    struct Case {
        const char* name;
        std::string bytes;
        int reason;
    } cases[] = {
        {"Range", replaced("MarginL=33", "MarginL=500"), 6283},
        {"Number", replaced("MarginL=33", "MarginL=3x"), 6283},
        {"Order", replaced("[Frame]", "[Page]"), 6283},
        {"Lyric", replaced("Subtype=5", "Subtype=6"), 6283},
        {"Cut", good.substr(0, good.find("[Page]")), 6283},
        {"Garbage", "\x01\x02 not a file of ours", 6281},
        {"Empty", "", 6280},
    };
    for (const Case& c : cases) {
        WriteAll(folder_ + "/" + c.name + ".vrt", c.bytes);
        host_.messages.clear();
        EXPECT_FALSE(reports_.LoadTemplate(5, c.name)) << c.name;
        // The message is the same for every bad file; only the reason in its second field tells
        // the cases apart.
        EXPECT_EQ(host_.messages, std::vector<int>{6236}) << c.name;
        EXPECT_EQ(host_.lastReason, c.reason) << c.name;
        EXPECT_EQ(Margin(), 20) << c.name;
        EXPECT_EQ(store_.GetFrameSettings()->lineQuarters, 16) << c.name;
        EXPECT_EQ(Current(), "Good") << c.name;
    }

    // A missing file, and a name that would lead out of the templates folder.
    for (const std::string name : {"Missing", "../Good", ""}) {
        host_.messages.clear();
        EXPECT_FALSE(reports_.LoadTemplate(5, name)) << name;
        // These names get a message of their own, 6235, instead of the read error 6236.
        EXPECT_EQ(host_.messages, std::vector<int>{6235}) << name;
    }
    EXPECT_EQ(Margin(), 20);
}

TEST_F(ReportTemplatesTest, AFailedSaveKeepsTheOldFileAndTheCurrentName)
{
    const std::string path = Save("Kept");
    const std::string before = ReadAll(path);
    // Makes the options differ from the saved file, so an unwanted overwrite would show when the
    // bytes are compared at the end.
    store_.GetPageSettings(5)->marginLeft = 44;
    host_.savePath = folder_ + "/missing-folder/New.vrt";
    EXPECT_FALSE(reports_.SaveTemplate(5));
    EXPECT_EQ(host_.messages, std::vector<int>{6233});
    EXPECT_EQ(Current(), "Kept");
    // A read-only template is not replaced.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    host_.messages.clear();
    host_.savePath = path;
    // File permissions do not hold back the root user, for whom the save would succeed.
    if (::geteuid() != 0) {
        EXPECT_FALSE(reports_.SaveTemplate(5));
        EXPECT_EQ(host_.messages, std::vector<int>{6233});
    }
    EXPECT_EQ(ReadAll(path), before);
    // Nothing to save for a report without templates.
    EXPECT_FALSE(reports_.SaveTemplate(9));
}

// A write that fails part way names the file and the system's reason, and leaves no template.
TEST_F(ReportTemplatesTest, AFailedWriteShowsTheFileAndTheReason)
{
    host_.savePath = folder_ + "/Big.vrt";
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered; the hard limit stays, so an ordinary user may raise it again
    // afterwards.
    small.rlim_cur = 16; // bytes: the header alone is longer
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with EFBIG, the reason expected below.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only kept here and checked after the limit is restored, because the limit
    // applies to every file this process writes, including redirected test output.
    const bool saved = reports_.SaveTemplate(5);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(host_.messages, std::vector<int>{6234});
    EXPECT_EQ(host_.firstField, host_.savePath + ": " + std::strerror(EFBIG));
    EXPECT_FALSE(std::filesystem::exists(host_.savePath));
    EXPECT_EQ(Current(), "");
}

TEST_F(ReportTemplatesTest, TheModeDialogListsLoadsAndSavesTemplatesOfTheChosenReport)
{
    KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
    store_.GetPageSettings(5)->marginLeft = 33;
    std::string bytes = ReadAll(Save("Wide"));
    // The altered copy has a margin of 1, which the load refuses just like the value 500 in the
    // test of bad templates.
    WriteAll(folder_ + "/Broken.vrt", bytes.replace(bytes.find("MarginL=33"), 10, "MarginL=1"));
    store_.GetPageSettings(5)->marginLeft = 20;
    KepReportTypeTable table;
    table.rows = {{6, 0, 0, "Lyric Sheet"}, {5, 0, 0, "Chord Sheet"}};
    table.flags = KepReportTypeTable::kAllowsPreview | KepReportTypeTable::kAllowsOptions;
    CKepReportModeDlg dialog;
    dialog.SetupChoice(table, CKepReportModeDlg::kOptions, 1, false, false, &reports_);
    // DoModal blocks until the dialog closes, so the steps are queued first and run once its event
    // loop has started.
    QTimer::singleShot(0, &dialog, [&] {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(7286));
        auto* list = qobject_cast<QListWidget*>(dialog.GetDlgItem(7296));
        QWidget* save = dialog.GetDlgItem(7287);
        ASSERT_TRUE(combo != nullptr && list != nullptr && save != nullptr);
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_EQ(combo->currentText().toStdString(), " Wide");
        // The options belong to a named template, so there is nothing to save.
        EXPECT_FALSE(save->isEnabled());
        // A template that fails to load: the message, and back to the template in force.
        const int broken = combo->findText(" Broken");
        combo->setCurrentIndex(broken);
        // Setting the index from code does not send activated, which Qt reserves for a choice by
        // the user, so it is sent by hand.
        emit combo->activated(broken);
        EXPECT_EQ(combo->currentText().toStdString(), " Wide");
        EXPECT_EQ(host_.messages, std::vector<int>{6236});
        EXPECT_EQ(Margin(), 20);

        // The lyric sheet has no template yet: custom options, which may be saved.
        list->setCurrentRow(0);
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentText().toStdString(), " (custom settings)");
        EXPECT_TRUE(save->isEnabled());
        // The click opens the save dialog at once, so its answer must be ready beforehand.
        host_.savePath = folder_ + "/Lyrics.vrt";
        qobject_cast<QPushButton*>(save)->click();
        EXPECT_EQ(combo->currentText().toStdString(), " Lyrics");
        EXPECT_FALSE(save->isEnabled());

        list->setCurrentRow(1);
        EXPECT_EQ(combo->currentText().toStdString(), " Wide");
        // Closes the dialog, which lets DoModal return; without it the test would wait forever.
        qobject_cast<QPushButton*>(dialog.GetDlgItem(2))->click();
    });
    dialog.DoModal();
    // The name given while the dialog was open is still stored for the lyric sheet after it
    // closes.
    EXPECT_EQ(store_.GetHiddenSettings()->GetReportText(6), "Lyrics");
}
