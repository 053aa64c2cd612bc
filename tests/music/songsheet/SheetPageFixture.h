#pragma once
// What the song sheet page tests share: a document host that keeps the messages shown and
// answers general options, a sheet that keeps the notifications its pages send it, and grid
// edits made as the grid's editor makes them.
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/windows/KepPropertyPage.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/support/TestData.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sheetpages {

// A control the test needs: a missing one fails the test.
template <class T> T* Must(T* control)
{
    if (control == nullptr)
        throw std::runtime_error("the page lacks a control");
    return control;
}

class TestHost : public CKepDocHost {
public:
    int ShowMessage(int stringId, const std::vector<KepMessageField>&, unsigned) override
    {
        shown.push_back(stringId);
        return kKepIdOk;
    }
    bool PromptFileName(const KepFileDialogRequest&, KepFileDialogResult&) override { return false; }
    int GetNewDocCount(int) override { return 0; }
    void UpdateFrameTitle() override { }
    void AddRecentFile(const std::string&) override { }
    void NewWindow(const std::string&) override { }
    void SendAppCommand(int, bool) override { }
    void BeginStatusProgress(int, int) override { }
    void EndStatusProgress() override { }
    void BeginWaitCursor() override { }
    void EndWaitCursor() override { }
    int32_t GetGeneralItem(int itemId, int32_t fallback) override
    {
        const auto found = items.find(itemId);
        return found == items.end() ? fallback : found->second;
    }

    std::vector<int> shown;
    std::map<int, int32_t> items;
};

// Keeps each private notification of a page (0x1402) as (code, parameter).
class RecordingSheet : public CKepPropertySheet {
public:
    explicit RecordingSheet(bool wizard)
        : CKepPropertySheet("Song Setup")
    {
        SetWizardMode(wizard);
    }
    std::vector<std::pair<WPARAM, LPARAM>> notices;

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KEP_PAGE_ASK_SHEET)
            notices.emplace_back(wParam, lParam);
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

class SheetPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
        KepSetDocHost(&host);
    }
    void TearDown() override { KepSetDocHost(nullptr); }

    static void Notify(QWidget& page, int id, uint16_t code)
    {
        KepSendMessage(&page, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), code), 0);
        KepDeliverPosted();
        QCoreApplication::processEvents();
    }
    // A row changed as the grid's editor changes it.
    static void SetRow(QWidget& page, CKepPropGridCtrl& grid, int32_t rowId, int32_t value)
    {
        const int row = grid.FindRow(rowId);
        ASSERT_NE(row, KEP_NONE) << rowId;
        grid.SelectRow(row);
        grid.SetValue(row, value);
        Notify(page, grid.GetDlgCtrlID(), KEP_GN_CHANGED);
    }
    static std::vector<int32_t> RowIds(const CKepPropGridCtrl& grid)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < grid.GetRowCount(); ++i)
            ids.push_back(grid.GetRowId(i));
        return ids;
    }

    TestHost host;
};

} // namespace sheetpages
