#include "music/recording/dialogs/RynThruSheet.h"

#include "framework/devices/KepMidiDevices.h"
#include "framework/devices/KepRecordGateway.h"
#include "music/app/RynApp.h"
#include "music/recording/dialogs/RecordingText.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"
#include "music/recording/dialogs/RynMidiThruPage.h"

namespace {

constexpr uint8_t kHookStatuses[] = {0xC0, 0xB0, 0};
constexpr int kAppActivated = 59105;
constexpr int kAppDeactivated = 59106;
constexpr uint32_t kComputerKeyboard = 0x4001FFFF;

} // namespace

CRynThruSheet::CRynThruSheet(QWidget* parent) : CKepPropertySheet(RynRecString(kCaption), parent)
{
}

CRynThruSheet::~CRynThruSheet()
{
    HookInput(false);
}

void CRynThruSheet::Setup(const CRynMidiSettings& settings, bool hideRecording)
{
    SetHasApply(false);
    record_.CopyFrom(settings, true);
    ReadCurrentSetup(current_);
    if (record_.updateDefault)
        record_.thruEvents = current_;
    std::string keyboard;
    keyboardInput_ = KepMidiInName(keyboard, kComputerKeyboard) && keyboard == settings.inputDevice;
    thruPage_ = std::make_unique<CRynMidiThruPage>(&record_, keyboardInput_, hideRecording);
    AddPage(thruPage_.get());
    PadPageTitles(12);
}

void CRynThruSheet::ReadCurrentSetup(CKepEventState& events) const
{
    if (CRynApp* app = GetRynApp())
        app->ReadThruSetupEvents(events);
}

LRESULT CRynThruSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == KEP_PAGE_ASK_SHEET && wParam == WPARAM(CRynMidiThruPage::kAskSetupPages)) {
        // The set-up pages are not part of this sheet yet; what the page asked is kept.
        setupPages_ = int(lParam);
        return 0;
    }
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

LRESULT CRynThruSheet::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == kKepMsgMidiHook) {
        OnMidiInput(uint32_t(wParam));
        return 0;
    }
    if (message == WM_COMMAND && (LoWord(wParam) == kAppActivated || LoWord(wParam) == kAppDeactivated)) {
        HookInput(LoWord(wParam) == kAppActivated);
        return 1;
    }
    return CKepPropertySheet::WindowProc(message, wParam, lParam);
}

void CRynThruSheet::OnMidiInput(uint32_t message)
{
    const uint8_t status = uint8_t(message);
    const uint8_t kind = status >= 0xF0 ? status : status & 0xF0;
    const uint8_t controller = uint8_t(message >> 8) & 0x7F;
    bool setup = kind == 0xC0;
    if (kind == 0xB0) {
        for (uint8_t c : {0, 7, 10, 32, 39, 42, 91, 93})
            setup = setup || controller == c;
    }
    if (!setup || !record_.workspaceThru || !record_.updateSetup)
        return;
    ReadCurrentSetup(current_);
    if (record_.updateDefault)
        record_.thruEvents = current_;
}

void CRynThruSheet::HookInput(bool on)
{
    if (on == hooked_)
        return;
    hooked_ = on;
    CRynApp* app = GetRynApp();
    if (on) {
        CRynLiveInputRoute::Push(this);
        if (app != nullptr)
            app->SetMidiHook(app->GetMainWindowHandle(), kHookStatuses);
        return;
    }
    const bool listening = CRynLiveInputRoute::Current() == this;
    CRynLiveInputRoute::Remove(this);
    if (app != nullptr && listening && CRynLiveInputRoute::Current() == nullptr)
        app->SetMidiHook(0, nullptr);
}

void CRynThruSheet::showEvent(QShowEvent* event)
{
    CKepPropertySheet::showEvent(event);
    HookInput(true);
}

void CRynThruSheet::done(int result)
{
    HookInput(false);
    CKepPropertySheet::done(result);
}
