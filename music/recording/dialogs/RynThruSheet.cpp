/*
 * Runs a property sheet on a private copy of the MIDI settings, whose thru set-up can follow what
 * is played. Setup fills the copy and builds three pages, but adds just the first; that page asks
 * for the set-up pages through OnPageQuery. While the sheet is hooked to the input, program and
 * controller changes arrive in WindowProc, and OnMidiInput reads the application's set-up again
 * and hands it to a page. Edits on the default page live in its controls until KeepDefaultSetup
 * moves them into the copy, so this has to happen before the page is removed or the sheet closes.
 */
#include "music/recording/dialogs/RynThruSheet.h"

#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepRecordGateway.h"
#include "framework/drawing/KepColors.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"
#include "music/recording/dialogs/RynMidiThruPage.h"
#include "music/songdialogs/RynPartRangePage.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2219;
}  // namespace

namespace {

// Program change and control change, the two kinds OnMidiInput looks at.
constexpr uint8_t kHookStatuses[] = {0xC0, 0xB0, 0};
constexpr int kAppActivated = 59105;
constexpr int kAppDeactivated = 59106;
constexpr uint32_t kComputerKeyboard = 0x4001FFFF;
constexpr int kDefaultSetupTitle = 10407;
constexpr int kSessionSetupTitle = 10406;
// Channels count from 0 here, so 9 is MIDI channel 10, the usual drum channel.
constexpr uint8_t kDrumChannel = 9;

} // namespace

CRynThruSheet::CRynThruSheet(uint32_t captionId, QWidget* parent) : CKepPropertySheet(RynUiString(captionId), parent)
{
}

CRynThruSheet::~CRynThruSheet()
{
    CVrxTraceScope trace(kFileId, 1);
    UnhookMidiInput();
}

// Call this before the sheet is shown. The settings are also kept by pointer, for the device
// records DefinitionName looks up, so they must outlive the sheet.
void CRynThruSheet::Setup(const CRynMidiSettings& settings, bool hideRecording)
{
    CVrxTraceScope trace(kFileId, 2);
    const KepColor shadow = KepGetSysColor(COLOR_3DDKSHADOW);
    const KepColor light = BlendColors(KepGetSysColor(COLOR_3DLIGHT), GetStandardColor(15), 40);
    SetHasApply(false);
    settings_ = &settings;
    record_.CopyFrom(settings, true);
    reference_.RemoveAll();
    RynDefaultThruEvents(reference_);
    ReadCurrentSetup(current_);
    // When the default follows the set-up in force, it starts out equal to it. This has to come
    // before the default page is attached to these events.
    if (record_.updateDefault)
        record_.thruEvents = current_;
    std::string keyboard;
    keyboardInput_ = KepMidiInName(keyboard, kComputerKeyboard) && keyboard == settings.inputDevice;
    thruPage_ = std::make_unique<CRynMidiThruPage>(&record_, keyboardInput_, hideRecording);
    defaultPage_ = std::make_unique<CRynPartSetupPage>();
    defaultPage_->Attach(nullptr, record_.thruEvents, &reference_, shadow, light, 0, INT32_MIN, nullptr, false, false,
                         false);
    defaultPage_->SetTitle(RynUiString(kDefaultSetupTitle));
    // The set-up in force is only shown: it changes by what is played, not here.
    sessionPage_ = std::make_unique<CRynPartSetupPage>();
    sessionPage_->Attach(nullptr, current_, &record_.thruEvents, shadow, KepGetSysColor(COLOR_BTNFACE), 0, INT32_MIN,
                         nullptr, true, false, false);
    sessionPage_->SetTitle(RynUiString(kSessionSetupTitle));
    AddPage(thruPage_.get());
    defaultPage_->PadTitle(12);
    sessionPage_->PadTitle(12);
    PadPageTitles(12);
}

void CRynThruSheet::ReadCurrentSetup(CKepEventState& events) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (CRynApp* app = GetRynApp())
        app->ReadThruSetupEvents(events);
}

LRESULT CRynThruSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (message == KEP_PAGE_ASK_SHEET)
        return OnPageQuery(wParam, lParam);
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

// The meaning of answer depends on the code: a plain number for the set-up pages, a pointer to
// fill for the other two. A null pointer is passed over.
LRESULT CRynThruSheet::OnPageQuery(WPARAM code, LPARAM answer)
{
    CVrxTraceScope trace(kFileId, 15);
    switch (code) {
    case WPARAM(CRynMidiThruPage::kAskSetupPages):
        setupPages_ = int(answer);
        ShowSetupPages(setupPages_);
        break;
    case kRynAskTestOctave:
        if (answer != 0)
            *reinterpret_cast<int32_t*>(answer) = 5;
        break;
    case kRynAskDefinition:
        if (answer != 0) {
            const std::string name = DefinitionName();
            // With no name found, the asking page's string keeps what it held.
            if (!name.empty())
                *reinterpret_cast<std::string*>(answer) = name;
        }
        break;
    default:
        break;
    }
    return 0;
}

void CRynThruSheet::ShowSetupPages(int wanted)
{
    CVrxTraceScope trace(kFileId, 5);
    // 0 shows no set-up page, 2 both, anything else the default set-up alone.
    const int total = wanted == 0 ? 1 : wanted == 2 ? 3 : 2;
    // Removing from the end keeps the lower indices valid. The default page's edits are fetched
    // before it goes.
    for (int i = GetPageCount() - 1; i >= total; --i) {
        if (GetPage(i) == defaultPage_.get())
            KeepDefaultSetup();
        RemovePage(i);
    }
    for (CRynPartSetupPage* page : {defaultPage_.get(), sessionPage_.get()}) {
        if (GetPageCount() >= total)
            break;
        if (page != nullptr && GetPageIndex(page) < 0)
            AddPage(page);
    }
}

std::string CRynThruSheet::DefinitionName() const
{
    CVrxTraceScope trace(kFileId, 6);
    if (settings_ == nullptr)
        return {};
    // Without a thru device of its own, thru uses the output device of the settings the sheet was
    // opened with.
    const std::string& device = record_.thruDevice.empty() ? settings_->outputDevice : record_.thruDevice;
    const RynMidiOutputRecord* output = settings_->FindOutputRecord(device);
    if (output == nullptr)
        return {};
    return record_.thruChannel == kDrumChannel ? output->defineDrums : output->defineVoices;
}

// A page that has no window has no controls to read; the copy then keeps the events it already
// holds.
void CRynThruSheet::KeepDefaultSetup()
{
    CVrxTraceScope trace(kFileId, 7);
    if (defaultPage_ != nullptr && defaultPage_->HasWindow())
        record_.thruEvents = defaultPage_->GetPartSettings();
}

void CRynThruSheet::OnPageDeactivated(CKepPropertyPage* page)
{
    CVrxTraceScope trace(kFileId, 8);
    if (page == defaultPage_.get())
        KeepDefaultSetup();
    CKepPropertySheet::OnPageDeactivated(page);
}

bool CRynThruSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    // The edits are fetched before the base class handles OK, since that can end the sheet.
    if (id == IDOK)
        KeepDefaultSetup();
    return CKepPropertySheet::OnCommand(id, code, lParam);
}

LRESULT CRynThruSheet::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    if (message == kKepMsgMidiHook) {
        OnMidiInput(uint32_t(wParam));
        return 0;
    }
    if (message == WM_COMMAND && (LoWord(wParam) == kAppActivated || LoWord(wParam) == kAppDeactivated))
        return OnActivateApp(LoWord(wParam));
    return CKepPropertySheet::WindowProc(message, wParam, lParam);
}

LRESULT CRynThruSheet::OnActivateApp(int command)
{
    CVrxTraceScope trace(kFileId, 16);
    if (command == kAppActivated)
        HookMidiInput();
    else
        UnhookMidiInput();
    // The activation walk stops at the sheet.
    return 1;
}

void CRynThruSheet::OnMidiInput(uint32_t message)
{
    CVrxTraceScope trace(kFileId, 11);
    const uint8_t status = uint8_t(message);
    // Channel messages lose their channel, so 0xB3 counts as 0xB0; system messages from 0xF0 on
    // have none and stay whole.
    const uint8_t kind = status >= 0xF0 ? status : status & 0xF0;
    const uint8_t controller = uint8_t(message >> 8) & 0x7F;
    bool setup = kind == 0xC0;
    if (kind == 0xB0) {
        // Bank select (0, 32), volume (7, 39), pan (10, 42) and the two effect depths (91, 93)
        // belong to a set-up. The message 0x6407B2 is controller 7 and counts; a sustain pedal,
        // controller 64, does not.
        for (uint8_t c : {0, 7, 10, 32, 39, 42, 91, 93})
            setup = setup || controller == c;
    }
    if (!setup || !record_.workspaceThru || !record_.updateSetup)
        return;
    // The message is just the trigger: the values come from the application, whose set-up is read
    // whole.
    ReadCurrentSetup(current_);
    if (record_.updateDefault) {
        record_.thruEvents = current_;
        if (defaultPage_ != nullptr)
            defaultPage_->SetPartSettings(current_);
    } else if (sessionPage_ != nullptr) {
        sessionPage_->SetPartSettings(current_);
    }
}

// Showing the sheet and activating the application both lead here, so hooked_ keeps the sheet from
// being pushed onto the route twice.
void CRynThruSheet::HookMidiInput()
{
    CVrxTraceScope trace(kFileId, 12);
    if (hooked_)
        return;
    hooked_ = true;
    CRynLiveInputRoute::Push(this);
    if (CRynApp* app = GetRynApp())
        app->SetMidiHook(app->GetMainWindowHandle(), kHookStatuses);
}

void CRynThruSheet::UnhookMidiInput()
{
    CVrxTraceScope trace(kFileId, 17);
    if (!hooked_)
        return;
    hooked_ = false;
    // This must be asked before Remove takes the sheet off the route. The application's hook is
    // dropped only if this sheet was the current listener and no other one is left to need it.
    const bool listening = CRynLiveInputRoute::Current() == this;
    CRynLiveInputRoute::Remove(this);
    CRynApp* app = GetRynApp();
    if (app != nullptr && listening && CRynLiveInputRoute::Current() == nullptr)
        app->SetMidiHook(0, nullptr);
}

void CRynThruSheet::OnCreate()
{
    CVrxTraceScope trace(kFileId, 18);
    HookMidiInput();
}

void CRynThruSheet::OnDestroy()
{
    CVrxTraceScope trace(kFileId, 19);
    UnhookMidiInput();
}

void CRynThruSheet::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepPropertySheet::showEvent(event);
    OnCreate();
}

void CRynThruSheet::done(int result)
{
    CVrxTraceScope trace(kFileId, 14);
    // The pages saved their controls on OK: the default set-up is what its page shows.
    if (result == IDOK)
        KeepDefaultSetup();
    OnDestroy();
    CKepPropertySheet::done(result);
}
