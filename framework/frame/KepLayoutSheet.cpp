/*
 * Runs a set of layout pages that edit one private copy of the live settings, so nothing reaches
 * the program until Apply or OK. AddPages makes the copy and hands its address to each page; the
 * sheet owns both. OnCommand then tells the main window to fetch the copy, while the sheet still
 * exists.
 */
#include "framework/frame/KepLayoutSheet.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/frame/KepLayoutPage.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

namespace {
constexpr uint16_t kFileId = 1049;
constexpr uint16_t kCheckNotLayout = 109;
constexpr size_t kTitleWidth = 12;

} // namespace

CKepLayoutSheet::CKepLayoutSheet(int captionId, QWidget* parent)
    : CKepPropertySheet(KepLoadStringOr(static_cast<uint32_t>(captionId), ""), parent)
{
}

CKepLayoutSheet::~CKepLayoutSheet() = default;

bool CKepLayoutSheet::AddPages(const std::vector<uint16_t>& layoutIds, uint16_t startLayout, const std::string& titles,
                               const CKepLayoutSettings& live, uint32_t variant, const PageMaker& pageMaker)
{
    CVrxTraceScope trace(kFileId, 1);
    // The live object's own class makes the copy, so a derived settings class is kept. The object
    // comes as the base type and has to be cast.
    std::unique_ptr<CKepSettings> made = live.GetClass().create();
    auto* copy = dynamic_cast<CKepLayoutSettings*>(made.get());
    if (copy == nullptr) {
        AssertFail(kCheckNotLayout);
        return false;
    }
    // Ownership passes from made to copy_; without the release both would delete the object.
    made.release();
    copy_.reset(copy);
    copy_->Init(0, 0);
    copy_->CopyFrom(live, true);
    std::vector<std::string> names;
    VrxSplitText(names, titles, "|");
    int startIndex = 0;
    for (size_t i = 0; i < layoutIds.size(); ++i) {
        std::unique_ptr<CKepLayoutPage> page = pageMaker ? pageMaker() : std::make_unique<CKepLayoutPage>();
        if (!page)
            continue;
        page->SetUp(layoutIds[i], copy_.get(), variant);
        // With fewer titles than layouts, the remaining pages get an empty title.
        page->SetTitle(i < names.size() ? names[i] : std::string());
        AddPage(page.get());
        // The index is taken from the page count and not from i, because a maker that returns null
        // leaves no page. If the first of three is skipped, the third has index 1.
        if (layoutIds[i] == startLayout)
            startIndex = GetPageCount() - 1;
        pages_.push_back(std::move(page));
    }
    PadPageTitles(kTitleWidth);
    if (GetPageCount() > 0)
        SetActivePage(startIndex);
    return true;
}

CKepLayoutPage* CKepLayoutSheet::GetLayoutPage(int index) const
{
    CVrxTraceScope trace(kFileId, 3);
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

void CKepLayoutSheet::SetLook(const CKepDisplaySettings* display, uint16_t scheme)
{
    CVrxTraceScope trace(kFileId, 4);
    display_ = display;
    scheme_ = scheme;
}

void CKepLayoutSheet::SendApplied()
{
    CVrxTraceScope trace(kFileId, 5);
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), KEP_CMD_LAYOUT_APPLIED);
}

bool CKepLayoutSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 2);
    if (code == BN_CLICKED && id == ID_APPLY_NOW) {
        // The pages write their values before the main window is told to take the copy.
        ApplyAllPages(false);
        CancelToClose();
        SendApplied();
        return true;
    }
    // The copy is handed over first; the sheet's own OK then ends it.
    if (code == BN_CLICKED && id == IDOK)
        SendApplied();
    return CKepPropertySheet::OnCommand(id, code, lParam);
}
