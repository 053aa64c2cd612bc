/*
 * Runs song commands against a real CRynSong while the process-wide host and dialogs are replaced
 * by the fixture's own objects. A test fills in answers or functions, runs a command on m_song,
 * then reads the ids, paths and states that were recorded. SetUp installs the host and dialogs
 * before it makes the song, and TearDown drops the song before it uninstalls them, so keep both
 * orders. Begin and End bracket edits as one undo transaction, and PutNotes writes test notes into
 * the first section.
 */
#pragma once
// A song under test with a host and dialogs that answer from scripts and keep what they were
// asked, so a test can follow a command step by step.
#include "app/product/SongSettings.h"
#include "tests/support/TestHome.h"
#include "app/product/StaffSettings.h"
#include "framework/document/KepDocHost.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/song/RynSection.h"
#include "music/song/RynUndoManager.h"
#include "music/tracks/RynSegmentArray.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace songcommands {

// Event records compare by kind and value.
inline bool operator==(const CKepEventKernel& a, const CKepEventKernel& b)
{
    return a.IsEqual(b);
}

// Message answers are used up in order, while file prompts and option questions read settings that
// stay until the test changes them. The overrides with empty bodies leave no record.
class ScriptedHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>& fields, unsigned) override
    {
        // Ids pile up over the whole test, but texts is cleared first and so holds the fields of
        // the latest message alone.
        ids.push_back(stringId);
        texts.clear();
        for (const KepMessageField& field : fields)
            texts.push_back(field.text);
        // An empty queue means OK. With two answers queued, the third message gets OK, so a test
        // queues answers just up to the last one that matters.
        if (answers.empty())
            return kKepIdOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool PromptFileName(const KepFileDialogRequest& request, KepFileDialogResult& result) override
    {
        requests.push_back(request);
        result.path = chosenPath;
        // An empty chosenPath plays the user cancelling the prompt. The request is recorded in
        // both cases.
        return !chosenPath.empty();
    }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override {}
    void AddRecentFile(const std::string&) override {}
    void NewWindow(const std::string&) override {}
    void SendAppCommand(int id, bool) override { notices.push_back(id); }
    void BeginStatusProgress(int, int) override {}
    void EndStatusProgress() override {}
    // waitCursors keeps counting up, while waitDepth returns to 0 when each Begin has had its End,
    // so a nonzero depth after a command shows an unbalanced pair.
    void BeginWaitCursor() override { ++waitCursors; ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    int32_t GetGeneralItem(int itemId, int32_t fallback) override
    {
        const auto found = items.find(itemId);
        // An item the test did not set gives back the caller's own fallback.
        return found == items.end() ? fallback : found->second;
    }
    int ConfirmOption(int itemId, unsigned, int defaultAnswer) override
    {
        // The question is recorded even when the default answers it, so a test can tell that it
        // was asked.
        confirmed.push_back(itemId);
        const auto found = confirmAnswers.find(itemId);
        return found == confirmAnswers.end() ? defaultAnswer : found->second;
    }

    std::deque<int> answers;
    std::vector<int> ids;
    std::vector<std::string> texts;
    std::vector<int> notices;
    std::vector<KepFileDialogRequest> requests;
    std::string chosenPath;
    std::map<int, int32_t> items;
    std::vector<int> confirmed;
    std::map<int, int> confirmAnswers;
    int waitCursors = 0; // times the wait cursor was shown
    int waitDepth = 0;   // shown and not yet taken down
};

// Each dialog runs the test's function when one is set and answers Cancel otherwise.
class ScriptedDialogs : public CRynSongDialogs {
public:
    bool ConvertMeter(const RynMeterDialogState& state, RynMeterChoice& choice) override
    {
        // The state is stored before the function runs, so the function may look at meterState.
        // The function is tested first because calling an empty std::function throws.
        meterState = state;
        return convertMeter && convertMeter(choice);
    }
    bool ExchangeTracks(const CRynSection&, const CRynSongSettings&, const std::string&, RynExchangeChoice& choice) override
    {
        return exchange && exchange(choice);
    }
    // The exception among the dialogs: it runs no function and returns verifyAnswer, which starts
    // out true.
    bool VerifyStyle(const std::string& path, const CRynSectionArray&) override
    {
        verified.push_back(path);
        return verifyAnswer;
    }
    bool ImportMidi(const std::string& path, const KepSettingsClass&, RynImportChoice& choice) override
    {
        importedPath = path;
        return import && import(choice);
    }
    bool PackageSong(const RynPackageState& state, RynPackageOptions& options) override
    {
        packageState = state;
        return package && package(options);
    }
    bool ShowProtection(CRynSong& song, const std::string& kindWord) override
    {
        protectionShown = kindWord;
        return protection && protection(song);
    }
    // Without a factory the caller gets a null sheet; otherwise it takes ownership of the new one.
    std::unique_ptr<CRynPartSheet> CreatePartSheet(uint32_t) override { return partSheet ? partSheet() : nullptr; }

    std::function<bool(RynMeterChoice&)> convertMeter;
    RynMeterDialogState meterState;
    std::function<bool(RynExchangeChoice&)> exchange;
    bool verifyAnswer = true;
    std::vector<std::string> verified;
    std::function<bool(RynImportChoice&)> import;
    std::string importedPath;
    std::function<bool(RynPackageOptions&)> package;
    RynPackageState packageState;
    std::function<bool(CRynSong&)> protection;
    std::string protectionShown;
    std::function<std::unique_ptr<CRynPartSheet>()> partSheet;
};

class SongCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep the folders of tests running side by side apart.
        m_folder = KesTestHome()
            / ("kes-songcmd-" + std::to_string(::getpid()) + "-"
               + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        KepSetDocHost(&m_host);
        CRynSong::SetDialogs(&m_dialogs);
        m_song = NewSong(true);
    }
    void TearDown() override
    {
        // The song must go while the host and dialogs are still installed. The two pointers are
        // then cleared because they point at members that die with the fixture.
        m_song.reset();
        CRynSong::SetDialogs(nullptr);
        KepSetDocHost(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    static std::unique_ptr<CRynSong> NewSong(bool interactive)
    {
        return std::make_unique<CRynSong>(interactive, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    }
    // Opens an undo transaction with no cell and no cell range. Close it with End().
    void Begin(uint16_t code)
    {
        m_song->GetUndoManager().BeginTransaction(code, 0, kRynNoneCell, kRynNoneCellRange, nullptr);
    }
    void End() { m_song->GetUndoManager().EndTransaction(0, kRynNoneCell, kRynNoneCellRange, nullptr); }
    CRynSection& Section(int index = 0) const { return *m_song->GetSections().GetAt(index); }
    // The lookup result is dereferenced unchecked, so the id must belong to a part of the song.
    RynPartRecord& Part(uint16_t id) const { return *m_song->GetSongSettings().GetParts().Lookup(id); }
    // Notes of the given pitches, one per quarter, in one bar of a track of the first section.
    void PutNotes(uint16_t partId, int bar, const std::vector<int>& pitches)
    {
        CRynSection& section = Section();
        const int track = section.FindTrack(partId);
        // A failed ASSERT returns from PutNotes alone; the calling test runs on.
        ASSERT_NE(track, KEP_NONE);
        // A segment can span several bars: find the one holding the bar and the bar's offset in it.
        const RynCell at = section.CellAtBar(track, bar, false);
        ASSERT_NE(at.segment, KEP_NONE);
        // Both ranges count from the same origin, so a bar at 1152 in a segment starting at 576
        // has offset 576.
        const int32_t offset = section.GetCellRange(at).first - section.GetSegmentRange(track, at.segment).first;
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, at.segment), true);
        // Set after the copy, so the mode of the copied segment cannot replace it.
        cell->SetFillMode(CRynSegment::kFillEvents);
        CRynSegmentEvent e;
        // The third pitch starts at offset + 288. Four pitches fill a 4/4 bar (4 x 144 = 576), and
        // the loop itself sets no limit.
        for (size_t i = 0; i < pitches.size(); ++i)
            cell->Insert(offset + int32_t(i) * 144, e.MakeNote(144, pitches[i], 100), false);
        section.SetSegment(track, at.segment, *cell);
    }

    std::filesystem::path m_folder;
    ScriptedHost m_host;
    ScriptedDialogs m_dialogs;
    // Declared last, so it is also destroyed before the dialogs and the host.
    std::unique_ptr<CRynSong> m_song;
};

} // namespace songcommands
