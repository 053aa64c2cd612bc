/*
 * Edits a song through private working copies, so the song itself changes only after a posted
 * command tells it to take them. The constructor makes the copies and the pages, Attach fills the
 * copies and hands the pages raw pointers to them, and DoModal then runs the sheet. Pages share
 * one settings object, so what one page writes is there for the next. Outside the wizard, OK and
 * Apply first check, then apply the pages, then post the command. Pages put questions back to the
 * sheet through a message answered in OnPageQuestion.
 */
#include "app/shell/SongSheet.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "app/shell/SongLinkPage.h"
#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "music/app/RynApp.h"
#include "music/document/RynCreditSettings.h"
#include "music/notation/RynStaffSettings.h"
#include "music/printpages/RynStaffPage.h"
#include "music/services/RynStyleManager.h"
#include "music/settings/RynConfigManager.h"
#include "music/songsheet/RynSongCreditPage.h"
#include "music/songsheet/RynSongSectionPage.h"
#include "music/songsheet/RynSongTypePage.h"
#include "music/song/RynStyleLookup.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <cstdio>

namespace {
// Passed to each trace scope together with a number of the function's own, so a new function here
// needs a number not yet taken.
constexpr uint16_t kFileId = 9227;
}  // namespace

namespace {
constexpr int kCaption = 26645;
constexpr int kStepCaption = 26646;
constexpr uint16_t kStaffZone = 203;
constexpr uint16_t kChordGroup = 3;
constexpr uint16_t kScaleGroup = 2;
constexpr size_t kTitleWidth = 12;

// The constructor calls this twice, because the base class needs the text before caption_ exists.
std::string Caption()
{
    CVrxTraceScope trace(kFileId, 1);
    const std::string text = KepLoadString(kCaption);
    return text.empty() ? "Song Setup" : text;
}
} // namespace

CSongSheet::CSongSheet(bool wizard, QWidget* parent)
    : CKepPropertySheet(Caption(), parent)
    , wizard_(wizard)
    , caption_(Caption())
    , song_(std::make_unique<CSongSettings>())
    , staff_(std::make_unique<CStaffSettings>())
    , credits_(std::make_unique<CRynCreditSettings>())
    , chords_(std::make_unique<CRynFormulaSettings>())
    , scales_(std::make_unique<CRynFormulaSettings>())
{
    CVrxTraceScope trace(kFileId, 2);
    song_->Init(0, 0);
    // The staff defaults of a song's own kind show every part.
    staff_->Init(1, 0);
    // Chord and scale types share one class; the group number given to Init tells the two objects
    // apart.
    chords_->Init(kChordGroup, 0);
    scales_->Init(kScaleGroup, 0);
    SetWizardMode(wizard);
    trackPage_ = std::make_unique<CSongTrackPage>(wizard);
    creditPage_ = std::make_unique<CRynSongCreditPage>();
    if (wizard) {
        typePage_ = std::make_unique<CRynSongTypePage>();
        AddPage(typePage_.get());
        AddPage(trackPage_.get());
        AddPage(creditPage_.get());
        // Leaving here keeps linkPage_, controlsPage_ and staffPage_ null in the wizard, just as
        // typePage_ stays null in the normal form. Later code tests these pointers to see whether
        // a page exists.
        return;
    }
    linkPage_ = std::make_unique<CSongLinkPage>();
    controlsPage_ = std::make_unique<CRynSongSectionPage>(false);
    staffPage_ = std::make_unique<CRynStaffPage>();
    AddPage(trackPage_.get());
    AddPage(linkPage_.get());
    AddPage(controlsPage_.get());
    AddPage(creditPage_.get());
    AddPage(staffPage_.get());
    PadPageTitles(kTitleWidth);
}

// Defined here because the header only forward declares several of the classes held by unique_ptr.
// Members are destroyed in reverse order of declaration, so the pages go before the working copies
// they point to.
CSongSheet::~CSongSheet() = default;

void CSongSheet::Attach(const CRynSongSettings& song, const CRynCreditSettings& credits, const CRynStaffSettings& staff,
                        const CRynFormulaSettings& chords, const CRynFormulaSettings& scales, const CRynSection* section,
                        const std::string& title)
{
    CVrxTraceScope trace(kFileId, 3);
    song_->CopyFrom(song, false);
    credits_->CopyFrom(credits, false);
    staff_->CopyFrom(staff, false);
    chords_->CopyFrom(chords, false);
    scales_->CopyFrom(scales, false);
    // The locks are read from the copy, so this must follow CopyFrom. The structure lock goes to
    // the track and link pages, the editing lock to the track and controls pages, and the credits
    // lock to the credit page alone.
    const bool partsLocked = song_->HasProtection(RYN_PROTECT_LOCK_STRUCTURE, true);
    const bool setupLocked = song_->HasProtection(RYN_PROTECT_PREVENT_EDITING, true);
    const bool creditsLocked = song_->HasProtection(RYN_PROTECT_LOCK_CREDITS, true);
    if (typePage_)
        typePage_->Setup(song_.get());
    creditPage_->SetCredits(credits_.get(), title, creditsLocked);
    if (controlsPage_)
        controlsPage_->SetSettings(song_.get(), setupLocked);
    trackPage_->Attach(song_.get(), chords_.get(), scales_.get(), section, partsLocked, setupLocked);
    if (linkPage_)
        linkPage_->Attach(song_.get(), partsLocked);
    if (staffPage_) {
        const CRynApp* app = GetRynApp();
        const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        staffPage_->Attach(staff_.get(), song_.get(), store != nullptr ? store->GetDisplaySettings() : nullptr);
    }
}

const RynSongTypeChoices* CSongSheet::GetChosenType() const
{
    CVrxTraceScope trace(kFileId, 4);
    return wizard_ && typePage_ ? &typePage_->GetChoices() : nullptr;
}

int CSongSheet::DoModal()
{
    CVrxTraceScope trace(kFileId, 5);
    uint16_t zone = 0;
    // Without an app the zone stays 0, and the sheet opens on its usual page.
    if (CKepApp* app = KepGetApp(); app != nullptr && !wizard_ && staffPage_) {
        app->GetActiveZone(zone);
        if (zone == kStaffZone)
            SetActivePage(GetPageIndex(staffPage_.get()));
    }
    return CKepPropertySheet::DoModal();
}

bool CSongSheet::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepPropertySheet::OnInitDialog();
    SetTitle(caption_);
    // The wizard names its step from the start, before the first page reports itself active.
    if (wizard_)
        if (auto* page = dynamic_cast<CKepPropertyPage*>(GetActivePage() != nullptr ? GetActivePage() : GetPage(0)))
            UpdateWizardCaption(page);
    return true;
}

void CSongSheet::OnPageActivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepPropertySheet::OnPageActivated(page);
    if (wizard_)
        UpdateWizardCaption(page);
}

// The resource text must hold two integer conversions and then a string one, in that order. The
// index counts from 0, so the second of three pages gives 2, 3 and its title. A page that is not
// in the sheet leaves the caption as it is, and a long result is cut to fit the buffer.
void CSongSheet::UpdateWizardCaption(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 8);
    const int index = GetPageIndex(page);
    if (index < 0)
        return;
    const std::string format = KepLoadString(kStepCaption);
    char text[256];
    std::snprintf(text, sizeof text, format.c_str(), index + 1, GetPageCount(), page->GetTitle().c_str());
    SetTitle(text);
}

void CSongSheet::SendApply()
{
    CVrxTraceScope trace(kFileId, 9);
    ++applied_;
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}

bool CSongSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    // A failed Apply still counts as handled: the sheet stays open and nothing is posted. On
    // success the pages are applied before the command goes out, because the song takes whatever
    // the copies then hold. In the wizard both buttons fall through to the base class.
    if (code == BN_CLICKED && id == ID_APPLY_NOW && !wizard_) {
        if (!Apply())
            return true;
        ApplyAllPages(true);
        SendApply();
        CancelToClose();
        return true;
    }
    if (code == BN_CLICKED && id == IDOK && !wizard_) {
        if (!Apply())
            return true;
        ApplyAllPages(true);
        SendApply();
        EndDialog(IDOK);
        return true;
    }
    return CKepPropertySheet::OnCommand(id, code, lParam);
}

LRESULT CSongSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 11);
    if (message == KEP_PAGE_ASK_SHEET)
        return OnPageQuestion(wParam, lParam);
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

// The song type answer is a pointer to choice_, carried in the result. It belongs to the sheet and
// is overwritten by the next such question, so the asking page must copy what it needs. Zero means
// there is no choice to report, as in the normal form.
LRESULT CSongSheet::OnPageQuestion(WPARAM code, LPARAM argument)
{
    CVrxTraceScope trace(kFileId, 12);
    (void)argument;
    switch (code) {
    case kKesAskSongType: {
        const RynSongTypeChoices* choices = GetChosenType();
        if (choices == nullptr)
            return 0;
        choice_.type = choices->songType;
        choice_.styleName = choices->styleName;
        return reinterpret_cast<LRESULT>(&choice_);
    }
    case kKesTakeStyleSettings:
        TakeStyleSettings();
        return 0;
    default:
        return 0;
    }
}

// Brings the main style's volume, tempo and staff display values into the working copies. The two
// lookups stand alone, so a style with only one kind of settings still supplies that one.
void CSongSheet::TakeStyleSettings()
{
    CVrxTraceScope trace(kFileId, 13);
    CRynApp* app = GetRynApp();
    CRynStyleManager* manager = app != nullptr ? app->GetStyleManager() : nullptr;
    const std::string name = song_->GetMainStyleName();
    if (manager == nullptr || name.empty())
        return;
    if (const CRynSongSettings* style = RynGetStyleSongSettings(manager, name)) {
        song_->SetMasterVolume(style->GetVolume());
        song_->SetTempo(uint16_t(style->GetTempo()));
    }
    if (const CRynStaffSettings* staff = RynGetStyleStaffSettings(manager, name))
        staff_->CopyDisplayValues(*staff);
}
