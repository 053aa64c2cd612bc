/*
 * Checks how running instances of the program share recent files, folders, windows and notices
 * through the sound service. StoreGateway replaces the gateway's settings access with plain
 * fields, and Other opens a second session on the same service with its own queue, so a test can
 * see what another instance is told. The remaining tests cover the recent file list by itself, the
 * start of another program, and a real settings store kept in a file.
 */
#include "DeviceTestService.h"

#include "framework/devices/KepInstanceGateway.h"
#include "framework/settings/KepConfigManager.h"
#include "platform/registry/RegKey.h"
#include "platform/vrmulti/VrmProcess.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// An application with a settings store of its own for the recent files and the folders.
class StoreGateway : public CKepInstanceGateway {
public:
    // Plays the contents of the settings store. Tests change these fields to imitate another
    // instance's write and read them to see what the gateway saved.
    std::vector<std::string> storedFiles;
    uint32_t storedPages = 3;
    int reads = 0, writes = 0;
    std::vector<uint32_t> reloaded;
    std::map<uint16_t, std::string> general;
    std::map<KepWindow, std::string> titles;

    bool ReadRecentFiles(std::vector<std::string>& files, uint32_t& pages) override
    {
        ++reads;
        files = storedFiles;
        pages = storedPages;
        return true;
    }
    bool WriteRecentFiles(const std::vector<std::string>& files, uint32_t pages) override
    {
        ++writes;
        storedFiles = files;
        storedPages = pages;
        return true;
    }
    bool ReloadSettingsScope(uint32_t scope) override
    {
        // The scope is noted and then passed to the base class, so the reload still takes place.
        reloaded.push_back(scope);
        return CKepInstanceGateway::ReloadSettingsScope(scope);
    }
    bool GetGeneralString(uint16_t item, std::string& text) const override
    {
        // An item without an entry is answered with success and an empty text, not with a failure.
        auto it = general.find(item);
        text = it == general.end() ? std::string() : it->second;
        return true;
    }
    std::string GetWindowTitle(KepWindow window) const override { return titles.count(window) ? titles.at(window) : ""; }
};

class KepInstanceGatewayTest : public DeviceTestService {
protected:
    // Another instance on the same service.
    std::unique_ptr<VrmSession> Other(VrmMessageQueue& queue, int64_t window)
    {
        VrmConfig config;
        // The shared runtime folder is what leads this session to the fixture's service. The queue
        // is handed over by pointer, so callers declare it before the session and it outlives it.
        config.runtimeFolder = m_folder;
        config.servicePath = "-";
        auto session = std::make_unique<VrmSession>(config, &queue);
        EXPECT_EQ(session->Call(VrmOp::RegisterProcess), 1);
        session->Call(VrmOp::RegisterMainWnd, {window});
        return session;
    }
};

} // namespace

TEST(KepRecentFileList, NewestFirstWithoutDuplicates)
{
    // Room for four entries, and display names of up to 30 letters where the file name allows it.
    CKepRecentFileList list(4, 30);
    // After four paths the list is d, c, b, a. The second b moves to the front, e pushes a off the
    // end, and the empty path is ignored, which leaves e, b, d, c.
    for (const char* path : {"/a.vrs", "/b.vrs", "/c.vrs", "/d.vrs", "/b.vrs", "/e.vrs", ""})
        list.Add(path);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/e.vrs", "/b.vrs", "/d.vrs", "/c.vrs"}));
    // The given order is kept, and blanks and repeats are skipped without using up a place: x, y,
    // z and w fill the four places and v is left out.
    list.SetEntries({"/x.vrs", "", "/x.vrs", "/y.vrs", "/z.vrs", "/w.vrs", "/v.vrs"});
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/x.vrs", "/y.vrs", "/z.vrs", "/w.vrs"}));

    list.SetEntries({"/home/anna/Songs/Blues/Slow Blues in E.vrs", "/home/anna/a-very-long-song-file-name-here.vrs",
                     "/short.vrs"});
    // The full path has 42 letters. Keeping the first folder and the file name and putting dots
    // between them gives 29, which fits.
    EXPECT_EQ(list.GetDisplayName(0), "/home/.../Slow Blues in E.vrs");
    // This file name alone has 35 letters; it loses its folders but is not cut itself.
    EXPECT_EQ(list.GetDisplayName(1), "a-very-long-song-file-name-here.vrs");
    EXPECT_EQ(list.GetDisplayName(2), "/short.vrs");
    EXPECT_EQ(list.GetDisplayName(3), "");

    // A name the file system spells in UTF-8 is shown as the program's text, its length in letters.
    list.SetEntries({"/\u00fc/Ch\u00e4nsons/\u00dcber Br\u00fccken.vrs", "/\u00c4rger.vrs"});
    // The name has 28 letters but 32 bytes in UTF-8, so counting bytes would shorten it. The
    // expected literal is split after \xDC and \xFC because the letters that follow are hex digits
    // and would be read as part of the escape.
    EXPECT_EQ(list.GetDisplayName(0), "/\xFC/Ch\xE4nsons/\xDC" "ber Br\xFC" "cken.vrs");
    EXPECT_EQ(list.GetDisplayName(1), "/\xC4rger.vrs");
}

TEST_F(KepInstanceGatewayTest, RecentFilesAreSavedAndTheOthersToldOnce)
{
    VrmMessageQueue otherQueue;
    auto other = Other(otherQueue, 0x900);
    StoreGateway gateway;
    gateway.AddToRecentFileList("/songs/one.vrs");
    EXPECT_EQ(gateway.storedFiles, (std::vector<std::string>{"/songs/one.vrs"}));
    EXPECT_EQ(gateway.writes, 1);
    // The instance that made the change does not reload its own list.
    EXPECT_TRUE(gateway.reloaded.empty());
    VrmMessage message;
    ASSERT_TRUE(otherQueue.Take(message, 5000));
    EXPECT_EQ(message.message, VRM_RELOAD_SCOPE);
    EXPECT_EQ(message.first, kKepScopeRecentFileList);
    // A short wait is enough to show that no second message follows.
    EXPECT_FALSE(otherQueue.Take(message, 50));

    // The other instance's change arrives as a reload of scope 104.
    gateway.storedFiles = {"/songs/two.vrs", "/songs/one.vrs"};
    gateway.storedPages = 2;
    gateway.ReloadSettingsScope(kKepScopeRecentFileList);
    // The store was changed behind the gateway's back, so these values can only come from reading
    // it again.
    EXPECT_EQ(gateway.GetRecentFileList()->Entries(), gateway.storedFiles);
    EXPECT_EQ(gateway.GetPreviewPages(), 2u);

    EXPECT_TRUE(gateway.BroadcastSettingsScope(kKepScopeOtherGroups, false));
    // With false the sender is left out: the list still holds just the direct reload from above.
    // With true, as below, the sender reloads the scope as well.
    EXPECT_EQ(gateway.reloaded, (std::vector<uint32_t>{kKepScopeRecentFileList}));
    ASSERT_TRUE(otherQueue.Take(message, 5000));
    EXPECT_EQ(message.first, kKepScopeOtherGroups);
    EXPECT_TRUE(gateway.BroadcastSettingsScope(kKepScopeWorkspaceGroups, true));
    EXPECT_EQ(gateway.reloaded.back(), kKepScopeWorkspaceGroups);
}

TEST_F(KepInstanceGatewayTest, InstancesWindowsAndSharedFacts)
{
    StoreGateway gateway;
    EXPECT_TRUE(gateway.IsFirstInstance());
    VrmMessageQueue otherQueue;
    auto other = Other(otherQueue, 0x900);
    // The answer turns false once a second instance is registered, although this one was there
    // earlier.
    EXPECT_FALSE(gateway.IsFirstInstance());
    EXPECT_FALSE(gateway.IsAtWindowLimit());
    gateway.titles[0x500] = "Kestrova - Rock & Roll";
    gateway.titles[0x900] = "Kestrova - Untitled 2";
    std::vector<KepWindow> windows;
    std::vector<std::string> titles;
    gateway.GetOtherWindows(windows, titles);
    // The list includes this instance's own window, 0x500, which the fixture registered. The
    // titles lose the program name and the dash in front.
    EXPECT_EQ(windows, (std::vector<KepWindow>{0x500, 0x900}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Rock & Roll", "Untitled 2"}));

    EXPECT_TRUE(gateway.OnWindowCommand(kKepCmdTileVertically));
    EXPECT_TRUE(gateway.OnWindowCommand(58505));
    // There are just two windows, yet the command is accepted: the result tells whether the
    // command belongs to the gateway, not whether a window was found.
    EXPECT_TRUE(gateway.OnWindowCommand(kKepCmdFirstWindow + 5));
    EXPECT_FALSE(gateway.OnWindowCommand(58528));

    // The service keeps one counter for all its instances. An argument of 1 advances it and 0 just
    // reads it, so this instance gets 1, the other gets 2, and the reading gives 2.
    EXPECT_EQ(gateway.GetNewDocCount(1), 1);
    EXPECT_EQ(other->Call(VrmOp::GetNewDocCount, {1}), 2);
    EXPECT_EQ(gateway.GetNewDocCount(0), 2);
    EXPECT_EQ(gateway.SetMutexEngaged(102, true), 1);
    EXPECT_EQ(other->Call(VrmOp::IsMutexEngaged, {102}), 1);

    // The folder history: another instance's folder first, the settings' folder without one.
    gateway.general[7] = "/home/anna/Styles";
    std::string path;
    gateway.GetFolderMRU(path, 7);
    EXPECT_EQ(path, "/home/anna/Styles");
    const std::string used = "/home/anna/My Songs";
    // The path travels as plain bytes without a terminating zero.
    other->Call(VrmOp::SetFolderMRU, {7}, std::vector<uint8_t>(used.begin(), used.end()));
    gateway.GetFolderMRU(path, 7);
    EXPECT_EQ(path, used);
    gateway.ClearFolderMRU();
    gateway.GetFolderMRU(path, 7);
    EXPECT_EQ(path, "/home/anna/Styles");
    gateway.GetFolder(path, 0);
    // Item 0 gives the program's own folder, without the slash at its end.
    EXPECT_EQ(path, VrmProgramPath().substr(0, VrmProgramPath().rfind('/')));

    // Another instance logged in to the community: asked, and switched to on request.
    EXPECT_EQ(gateway.HandleOtherNetworkLogin(0), 0);
    other->Call(VrmOp::ReportNetworkState, {1});
    // With 0 the gateway reports the other login; the call with 1 also makes the other instance
    // receive the request to show itself.
    EXPECT_EQ(gateway.HandleOtherNetworkLogin(0), 1);
    EXPECT_EQ(gateway.HandleOtherNetworkLogin(1), 1);
    VrmMessage message;
    ASSERT_TRUE(otherQueue.TakeMessage(VRM_SHOW_NETWORK, message, 5000));
}

TEST_F(KepInstanceGatewayTest, ChoosingAnotherInstancesWindowAsksThatInstanceToComeForward)
{
    StoreGateway gateway;
    VrmMessageQueue otherQueue;
    auto other = Other(otherQueue, 0x900);
    std::vector<KepWindow> windows;
    std::vector<std::string> titles;
    gateway.GetOtherWindows(windows, titles);
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_EQ(windows[1], 0x900u);

    // The offset from the first window command is the index in the window list, so 1 means 0x900.
    // The message carries that window back to its owner.
    EXPECT_TRUE(gateway.OnWindowCommand(kKepCmdFirstWindow + 1));
    VrmMessage message;
    ASSERT_TRUE(otherQueue.TakeMessage(VRM_BRING_TO_FRONT, message, 5000));
    EXPECT_EQ(message.first, 0x900u);

    // An item past the instances still running asks nobody.
    EXPECT_TRUE(gateway.OnWindowCommand(kKepCmdFirstWindow + 2));
    EXPECT_FALSE(otherQueue.TakeMessage(VRM_BRING_TO_FRONT, message, 100));
}

TEST(KepInstanceGatewayFolders, WithoutSettingsStoreTheFolderIsAnInternalFault)
{
    CKepInstanceGateway gateway;
    // The capture must exist before the call, so that the assertion is counted here.
    AssertCapture capture;
    std::string path;
    gateway.GetFolder(path, 5);
    EXPECT_EQ(capture.Count(), 1u);
}

// Another instance starts with the file as one argument of its own: blanks, quotes and shell
// characters in a path reach the program as they are and run nothing.
TEST(KepInstanceGatewayProcess, ProgramsStartWithAnArgumentVector)
{
    char pattern[] = "/tmp/kes-start-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // If this name went through a shell, either touch command in it would create a file called
    // hacked in the current folder, which is what the check below looks for.
    const std::string name = folder + "/My \"Song\" $(touch hacked); 'x' && touch hacked.vrs";
    ASSERT_TRUE(VrmStartProgram({"/usr/bin/touch", name}));
    // The started program runs on its own, so the file may appear late; the loop waits up to 30
    // seconds in steps of 10 milliseconds.
    for (int i = 0; i < 3000 && !std::filesystem::exists(name); ++i)
        usleep(10000);
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_FALSE(std::filesystem::exists("hacked"));
    EXPECT_FALSE(VrmStartProgram({}));
    // A program that cannot be started is reported to the caller as a failure, as is an empty
    // argument list.
    EXPECT_FALSE(VrmStartProgram({"/nonexistent/program"}));
    std::filesystem::remove_all(folder);
}

namespace {

// A settings store without groups: the recent files and the scopes are all it is asked for here.
class BareStore : public CKepConfigManager {
public:
    bool ReloadWorkspace() override { return true; }
    bool ReloadLayout() override { return true; }
    bool ReloadReports() override { return true; }
    bool ReloadOther() override { return true; }
    void ApplyInstallValues(const KepStringMap&, bool) override {}
};

} // namespace

TEST_F(KepInstanceGatewayTest, TheSettingsStoreKeepsTheListAndItsScopesReachTheOthers)
{
    // Sends the current user's settings to a file in the test folder, so the real ones are neither
    // read nor changed.
    RegSetStoreFile(RegRoot::CurrentUser, m_folder + "/user.ini");
    VrmMessageQueue otherQueue;
    auto other = Other(otherQueue, 0x900);
    BareStore store;
    {
        // The writing gateway ends with this block, so the reader below can get the list from
        // nowhere but the store. The store is declared outside and outlives both gateways.
        CKepInstanceGateway gateway;
        gateway.SetSettingsStore(&store);
        for (const char* path : {"/a.vrs", "/b.vrs", "/c.vrs", "/d.vrs", "/e.vrs"})
            gateway.AddToRecentFileList(path);
        // A hidden item's change goes out as scope 105 through the store's sender.
        EXPECT_TRUE(store.BroadcastScope(kKepScopeOtherGroups, false));
    }
    CKepInstanceGateway reader;
    reader.SetSettingsStore(&store);
    reader.LoadRecentFiles();
    // Five paths were added and four are kept, so the oldest, /a.vrs, is gone.
    EXPECT_EQ(reader.GetRecentFileList()->Entries(),
              (std::vector<std::string>{"/e.vrs", "/d.vrs", "/c.vrs", "/b.vrs"}));
    std::vector<uint64_t> scopes;
    // The loop ends when no message arrives within the wait.
    for (VrmMessage message; otherQueue.Take(message, 200);)
        scopes.push_back(message.first);
    // Each of the five additions sends scope 104, even the one that pushed an entry out, and the
    // store's own broadcast follows as 105.
    EXPECT_EQ(scopes, (std::vector<uint64_t>{104, 104, 104, 104, 104, 105}));
    // Sets the store file back before TearDown deletes the folder that holds it.
    RegSetStoreFile(RegRoot::CurrentUser, {});
}
