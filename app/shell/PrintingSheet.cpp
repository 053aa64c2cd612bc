/*
 * Builds the property sheet for the print options of one report type, whose pages edit working
 * copies of the settings groups instead of the live ones. The constructor picks the groups, copies
 * them, and then makes a page for each copy its getters can find. The title page is held apart
 * from the others and enters or leaves the sheet when a page message asks for it. OK and Apply
 * first deal with a hidden title page, then let the pages store, and last broadcast the change.
 */
#include "app/shell/PrintingSheet.h"

#include "common/VrxTraceScope.h"
#include "app/product/ConfigManager.h"
#include "app/shell/KestrovaApp.h"
#include "framework/printpages/KepPrintFormatPage.h"
#include "framework/printpages/KepPrintPagePage.h"
#include "framework/printpages/KepPrintTitlePage.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepTitleSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "music/notation/RynStaffSettings.h"
#include "music/printpages/RynStaffPage.h"
#include "music/printpages/RynPrintBriefPage.h"
#include "music/printpages/RynPrintFramePage.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/tutorials/controls/KepPrintTopicPage.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 9240;
constexpr uint32_t kCaption = 26632;
constexpr uint16_t kTopicGroup = 151;
constexpr uint16_t kStaffGroup = 271;
constexpr uint32_t kStaffTitle = 10510;
constexpr uint16_t kFrameGroup = 251;
constexpr uint16_t kBriefGroup = 261;
constexpr size_t kTitleWidth = 12;
// The wParam values that KEP_PAGE_ASK_SHEET carries in OnMessage.
constexpr WPARAM kAskTitlePages = 1;
constexpr WPARAM kAskTitle = 2;

// The page set-up group of each report type.
uint16_t PageGroup(uint16_t type)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (type) {
    case 1: return 153;
    case 5: return 252;
    case 6: return 262;
    case 7: return 272;
    // Zero means no group. The constructor never adds group 0, so looking it up in the copies
    // gives null.
    default: return 0;
    }
}

std::string Caption()
{
    CVrxTraceScope trace(kFileId, 3);
    return KepLoadString(kCaption);
}
} // namespace

CPrintingSheet::CPrintingSheet(uint16_t reportType, const CKepConfigManager& config, bool isProtected,
                               const CKepTopicDrawer* screen, const CRynSongSettings* song, QWidget* parent,
                               int startPage)
    : CKepPropertySheet(Caption(), parent, startPage), type_(reportType), config_(config)
{
    CVrxTraceScope trace(kFileId, 1);
    std::vector<uint16_t> groups;
    if (type_ == 1)
        groups.push_back(kTopicGroup);
    // Type 7 without a song gets no staff copy, and therefore no staff page.
    if (type_ == 7 && song != nullptr)
        groups.push_back(kStaffGroup);
    if (type_ == 5)
        groups.push_back(kFrameGroup);
    if (type_ == 6)
        groups.push_back(kBriefGroup);
    if (type_ == 1 && config.TitleGroupOf(type_) != 0)
        groups.push_back(config.TitleGroupOf(type_));
    if (config.FormatGroupOf(type_) != 0)
        groups.push_back(config.FormatGroupOf(type_));
    if (PageGroup(type_) != 0)
        groups.push_back(PageGroup(type_));
    // The copies must exist before any page is made, because the getters below search them. For
    // example, type 5 collects 251, its format group if it has one, and 252, which lead to the
    // frame, format and page set-up pages in that order.
    for (const uint16_t group : groups) {
        std::unique_ptr<CKepSettings> copy = config.CreateGroupObject(group);
        // Without a live group the copy keeps the values it was created with. A null copy is still
        // stored, and its getter then returns null, so its page is left out.
        if (const CKepSettings* live = config.GetGroup(group); copy && live != nullptr)
            copy->CopyFrom(*live, true);
        copies_.emplace_back(group, std::move(copy));
    }
    // Kept out of pages_, so the loop below does not add it; the title page stays hidden until
    // ShowTitlePage adds it.
    if (CKepTitleSettings* title = GetTitleCopy())
        titlePage_ = std::make_unique<CKepPrintTitlePage>(title, 0);
    if (CKepTopicSettings* topics = GetTopicCopy())
        pages_.push_back(std::make_unique<CKepPrintTopicPage>(topics, 0, screen));
    if (CRynStaffSettings* staff = GetStaffCopy()) {
        auto page = std::make_unique<CRynStaffPage>();
        page->Attach(staff, song, config.GetDisplaySettings());
        const std::string title = KepLoadString(kStaffTitle);
        page->SetTitle(title.empty() ? "Staff Sheet" : title);
        pages_.push_back(std::move(page));
    }
    // The chord and lyric sheets open with their own page, which enables by the song's parts.
    if (CRynFrameSettings* frame = GetFrameCopy()) {
        auto page = std::make_unique<CRynPrintFramePage>();
        page->Attach(frame, song != nullptr ? &song->GetParts() : nullptr);
        pages_.push_back(std::move(page));
    }
    if (CRynBriefSettings* brief = GetBriefCopy()) {
        auto page = std::make_unique<CRynPrintBriefPage>();
        page->Attach(brief, song != nullptr ? &song->GetParts() : nullptr);
        pages_.push_back(std::move(page));
    }
    if (CKepFormatSettings* format = GetFormatCopy())
        pages_.push_back(std::make_unique<CKepPrintFormatPage>(format, type_, 0));
    if (CKepPageSettings* page = GetPageCopy())
        pages_.push_back(std::make_unique<CKepPrintPagePage>(page, type_, isProtected, 0));
    // The sheet gets plain pointers while pages_ keeps ownership, so these pages must not be
    // released while the sheet uses them.
    for (const auto& page : pages_)
        AddPage(page.get());
    PadPageTitles(kTitleWidth);
}

CPrintingSheet::~CPrintingSheet() = default;

// Finds a working copy by its group number. The copy remains owned by copies_, and null means that
// the group was not collected or could not be created.
CKepSettings* CPrintingSheet::Copy(uint16_t group) const
{
    CVrxTraceScope trace(kFileId, 4);
    for (const auto& [id, copy] : copies_)
        if (id == group)
            return copy.get();
    return nullptr;
}

bool CPrintingSheet::IsPrinterChanged() const
{
    CVrxTraceScope trace(kFileId, 5);
    // The first page set-up page gives the answer; a sheet without one reports no change.
    for (const auto& page : pages_)
        if (const auto* setup = dynamic_cast<const CKepPrintPagePage*>(page.get()))
            return setup->IsPrinterChanged();
    return false;
}

CKepPageSettings* CPrintingSheet::GetPageCopy() const
{
    CVrxTraceScope trace(kFileId, 6);
    return dynamic_cast<CKepPageSettings*>(Copy(PageGroup(type_)));
}

CKepFormatSettings* CPrintingSheet::GetFormatCopy() const
{
    CVrxTraceScope trace(kFileId, 7);
    return dynamic_cast<CKepFormatSettings*>(Copy(config_.FormatGroupOf(type_)));
}

CKepTitleSettings* CPrintingSheet::GetTitleCopy() const
{
    CVrxTraceScope trace(kFileId, 8);
    return type_ == 1 ? dynamic_cast<CKepTitleSettings*>(Copy(config_.TitleGroupOf(type_))) : nullptr;
}

bool CPrintingSheet::IsTitlePageShown() const
{
    CVrxTraceScope trace(kFileId, 9);
    // Asks the sheet for the page's index instead of keeping a flag, so the answer follows the
    // sheet's real contents.
    return titlePage_ != nullptr && GetPageIndex(titlePage_.get()) >= 0;
}

void CPrintingSheet::ShowTitlePage(bool show)
{
    CVrxTraceScope trace(kFileId, 10);
    // Leaving when the state already matches keeps the page from being added twice or removed with
    // a negative index.
    if (titlePage_ == nullptr || show == IsTitlePageShown())
        return;
    if (show) {
        AddPage(titlePage_.get());
        // The titles are padded again because the constructor's padding ran without this page.
        PadPageTitles(kTitleWidth);
    } else {
        // Only the sheet lets go of the page. titlePage_ still owns it, so it can be shown again
        // or stored while hidden.
        RemovePage(GetPageIndex(titlePage_.get()));
    }
}

CKepTopicSettings* CPrintingSheet::GetTopicCopy() const
{
    CVrxTraceScope trace(kFileId, 11);
    return dynamic_cast<CKepTopicSettings*>(Copy(kTopicGroup));
}

CRynStaffSettings* CPrintingSheet::GetStaffCopy() const
{
    CVrxTraceScope trace(kFileId, 12);
    return dynamic_cast<CRynStaffSettings*>(Copy(kStaffGroup));
}

CRynFrameSettings* CPrintingSheet::GetFrameCopy() const
{
    CVrxTraceScope trace(kFileId, 13);
    return dynamic_cast<CRynFrameSettings*>(Copy(kFrameGroup));
}

CRynBriefSettings* CPrintingSheet::GetBriefCopy() const
{
    CVrxTraceScope trace(kFileId, 14);
    return dynamic_cast<CRynBriefSettings*>(Copy(kBriefGroup));
}

// Counts only the pages in pages_, so the title page is never returned here; an index out of range
// gives null.
CKepPropertyPage* CPrintingSheet::GetPageAt(int index) const
{
    CVrxTraceScope trace(kFileId, 15);
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

// Handles edits left on a title page that was hidden afterwards. The page is no longer among the
// sheet's pages, so its apply command is posted to the application instead.
void CPrintingSheet::StoreHiddenTitlePage()
{
    CVrxTraceScope trace(kFileId, 16);
    auto* page = dynamic_cast<CKepPrintTitlePage*>(titlePage_.get());
    if (page == nullptr || IsTitlePageShown() || !page->IsModified())
        return;
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(CKepPrintTitlePage::kApplyCommand, false);
    // Cleared so that a second Apply does not post the same edits again.
    page->SetModified(false);
}

bool CPrintingSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 17);
    // Everything except a click on OK or Apply goes straight to the base class.
    if (code != BN_CLICKED || (id != IDOK && id != ID_APPLY_NOW))
        return CKepPropertySheet::OnCommand(id, code, lParam);
    StoreHiddenTitlePage();
    if (id == ID_APPLY_NOW) {
        // Only a successful Apply changes the Cancel button's role, since stored changes can no
        // longer be cancelled.
        if (Apply())
            CancelToClose();
    } else {
        CKepPropertySheet::OnCommand(id, code, lParam);
    }
    // After the pages have been stored, so that the other instances read the new options.
    if (auto* app = dynamic_cast<CKestrovaApp*>(KepGetApp()); app != nullptr && app->GetConfigManager() != nullptr)
        app->GetConfigManager()->BroadcastScope(kKepScopeReports, false);
    return true;
}

LRESULT CPrintingSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    if (message == KEP_PAGE_ASK_SHEET) {
        if (wParam == kAskTitle) {
            // The working copy's title, so that an edited title shows at once.
            title_.clear();
            // Types other than 1 have no title copy and fall back to the live title; if that is
            // missing too, the text stays empty.
            if (const CKepTitleSettings* copy = GetTitleCopy())
                title_ = copy->GetTitle();
            else if (const CKepTitleSettings* live = config_.GetTitleSettings(type_))
                title_ = live->GetTitle();
            // The address is handed out, so the text has to live in a member and not in a local.
            // The next title request overwrites it.
            return reinterpret_cast<LRESULT>(&title_);
        }
        // A nonzero lParam shows the title page and zero hides it.
        if (wParam == kAskTitlePages)
            ShowTitlePage(lParam != 0);
        return 0;
    }
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}
