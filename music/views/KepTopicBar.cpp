/*
 * Builds the button bar for the tutorial topics from a command table and keeps its buttons up to
 * date. The preview flag, fixed at construction, picks the table and the bar's size; after that,
 * idle update messages reach WindowProc, which has the main frame's command route set the button
 * states.
 */
#include "music/views/KepTopicBar.h"

#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepButton.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2007;
}  // namespace

namespace {
constexpr int kCmdPrintPreview = 57609;

std::vector<KepButtonEntry> Table(bool preview)
{
    CVrxTraceScope trace(kFileId, 1);
    std::vector<KepButtonEntry> table{{58464, 5410, 0}, {58465, 5411, 0}, {0, 0, 0},     {58468, 5383, 0},
                                      {58469, 5384, 0}, {0, 0, 0},        {58472, 5424, 0}, {58470, 5390, 0},
                                      {58471, 5402, 4}};
    if (preview) {
        table.push_back({0, 0, 0});
        table.push_back({kCmdPrintPreview, 5389, 0});
    }
    return table;
}
} // namespace

CKepTopicBar::CKepTopicBar(bool preview, QWidget* parent)
    : CKepButtonBar(parent)
    , preview_(preview)
{
    // The preview table has two more entries, so the bar and its button area both grow by 30: 174
    // against 144, and 168 against 138.
    CVrxTraceScope trace(kFileId, 2);
    if (preview)
        SetUp(true, Table(true), 174, 18, KepRect{3, 1, 168, 17});
    else
        SetUp(true, Table(false), 144, 18, KepRect{3, 1, 138, 17});
}

void CKepTopicBar::SetPreviewText(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    // Without the flag the table holds no button for this command, so the text is dropped.
    if (preview_)
        SetToolTipText(kCmdPrintPreview, text);
}

void CKepTopicBar::OnUpdateControls()
{
    CVrxTraceScope trace(kFileId, 4);
    if (CKepFrame* frame = KepGetMainFrame())
        OnUpdateCmdUI(*frame);
}

LRESULT CKepTopicBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 5);
    if (message == kKepWmIdleUpdateCmdUI) {
        OnUpdateControls();
        return 0;
    }
    return CKepButtonBar::WindowProc(message, wParam, lParam);
}
