/*
 * Measures how long an output takes to be heard, by playing a test note and then a reference sound
 * while an audio monitor listens on one recording line at a time. Setup has to come before the
 * dialog opens, because OnInitDialog starts the first trial from the stored lines. From then on
 * timer ticks advance step_ and line_, while level messages fill in the times and peaks of the
 * running trial. EndTrial turns these into an entry of trials_, and Finish has the entries
 * evaluated and asks the user. finished_ makes late ticks and levels harmless once an outcome is
 * reached.
 */
#include "music/recording/dialogs/RynDeviceCalibDlg.h"

#include "framework/devices/KepWaveSound.h"
#include "framework/drawing/KepAppIcon.h"
#include "framework/document/KepDocHost.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/recording/dialogs/RynLiveInputRoute.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/audio/AudioMixer.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <chrono>

namespace {
constexpr uint16_t kFileId = 2033;
}  // namespace

namespace {

constexpr uint32_t kMsgAudioLevels = 0x140E;
constexpr int kStrAsk = 10260;
constexpr int kStrFailed = 10578;
constexpr int kStrNoCounter = 10579;
constexpr int kStrNoAudioInput = 10570;
constexpr int kStrAbout = 10580;
constexpr int kStrDefault = 6316;
constexpr uint32_t kSoftSynth = 0x8003FFFF;
constexpr uint32_t kIconImage = 9694;
// Lowest averaged level that counts as sound; 0 to 4 are treated as silence.
constexpr int kHeard = 5;

} // namespace

CRynDeviceCalibDlg::CRynDeviceCalibDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent), testNote_(std::make_unique<CRynMusicTrack>())
{
    CVrxTraceScope trace(kFileId, 1);
    // The test note: a low drum note, loud and short, at once.
    CRynMusicEvent note;
    testNote_->Insert(0, note.SetNote(38, 127, 100), false);
}

CRynDeviceCalibDlg::~CRynDeviceCalibDlg()
{
    CVrxTraceScope trace(kFileId, 2);
    // The dialog can be destroyed midway, without Finish or OnCancel, and the route would then
    // keep a pointer to a dead dialog.
    CRynLiveInputRoute::SetLevelListener(nullptr);
}

void CRynDeviceCalibDlg::Setup(uint32_t deviceId, const std::string& name, std::vector<std::string> monitorLines)
{
    CVrxTraceScope trace(kFileId, 3);
    deviceId_ = deviceId;
    name_ = name;
    lines_ = std::move(monitorLines);
}

bool CRynDeviceCalibDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDialog::OnInitDialog();
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(kIcon)))
        icon->setPixmap(KepIconFromResource(kIconImage).pixmap(32, 32));
    // Played once before the trials, so that the wave output is open and warm when the
    // reference is timed.
    PlayReferenceSound();
    // Without a positive tick rate, counter differences cannot be turned into milliseconds, so
    // this is settled before the listener and the timer start.
    if (Frequency() <= 0) {
        RynUiMessage(kStrNoCounter, {}, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return true;
    }
    if (!HasAudioInput()) {
        NoAudioInput();
        return true;
    }
    for (const int id : {kDeviceName, kMonitorName})
        if (QWidget* item = GetDlgItem(id))
            item->setFont(VrxGetAppFont(false, true));
    RynUiSetText(GetDlgItem(kDeviceName), name_);
    RynUiSetText(GetDlgItem(kMonitorName), "");
    if (auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress))) {
        // Eight steps a line. With no lines the default input still gets one trial, hence at least
        // 8; three lines give a range of 0 to 24.
        progress->setRange(0, int(std::max<size_t>(1, lines_.size())) * 8);
        progress->setValue(0);
    }
    RynUiMessage(kStrAbout, {}, kKepMbOk | kKepMbIconInformation);
    // Must be in place before StartTrial, because the first level message of a trial is what sets
    // off the test note.
    CRynLiveInputRoute::SetLevelListener(this);
    line_ = 0;
    // From -1 the first tick arrives at step 0, so the first line gets nine ticks where later ones
    // get eight.
    step_ = -1;
    StartTrial();
    // StartTrial may already have ended the dialog because nothing could be monitored; a timer
    // started then would have no trial to drive.
    if (!finished_)
        SetTimer(kTimerId, kTimerMs);
    return true;
}

std::string CRynDeviceCalibDlg::LineName(int line) const
{
    CVrxTraceScope trace(kFileId, 5);
    return line >= 0 && size_t(line) < lines_.size() ? lines_[size_t(line)] : RynUiString(kStrDefault);
}

void CRynDeviceCalibDlg::StartTrial()
{
    CVrxTraceScope trace(kFileId, 6);
    // Zero in a time means "not yet"; OnLevels relies on it to recognise the first message and the
    // first sound of a trial.
    midiStart_ = midiHeard_ = waveStart_ = waveHeard_ = 0;
    midiPeak_ = wavePeak_ = 0;
    while (!StartMonitor(lines_.empty() ? INT32_MIN : line_)) {
        // Without lines the default input is the only one: when it cannot be listened to,
        // nothing can be measured, and a figure of silence must not be offered.
        if (lines_.empty()) {
            NoAudioInput();
            return;
        }
        // A line that cannot be monitored counts as silent.
        trials_.push_back({});
        if (lines_.empty() || size_t(line_ + 1) >= lines_.size()) {
            Finish();
            return;
        }
        ++line_;
    }
    RynUiSetText(GetDlgItem(kMonitorName), LineName(lines_.empty() ? -1 : line_));
}

void CRynDeviceCalibDlg::OnLevels(uint64_t levels)
{
    CVrxTraceScope trace(kFileId, 7);
    if (finished_)
        return;
    // The two low bytes each hold a level and are averaged in whole numbers: 0x0A06 gives (6 + 10)
    // / 2 = 8, which is heard, while 4 and 5 give 4, which is silence.
    const int32_t level = (int32_t(levels & 0xFF) + int32_t(levels >> 8 & 0xFF)) / 2;
    if (step_ < 5) {
        // The note waits for the first level message, which shows that the monitor is delivering.
        // The time is taken before playing, so that the output's whole delay is counted.
        if (midiStart_ == 0) {
            midiStart_ = Now();
            PlayTestNote();
        }
        if (level < kHeard)
            return;
        // The first sound fixes the time, while the peak goes on rising with later levels.
        if (midiHeard_ == 0)
            midiHeard_ = Now();
        midiPeak_ = std::max(midiPeak_, level);
        return;
    }
    if (level < kHeard)
        return;
    if (waveHeard_ == 0 && waveStart_ != 0)
        waveHeard_ = Now();
    wavePeak_ = std::max(wavePeak_, level);
}

// The stored peak is the test note's; the reference sound's peak serves just for its own delay.
// The times are raw counter ticks, so Frequency has to describe the same counter as Now.
void CRynDeviceCalibDlg::EndTrial()
{
    CVrxTraceScope trace(kFileId, 8);
    RynCalibrationTrial trial;
    trial.peak = midiPeak_;
    trial.midiDelayMs = RynCalibrationDelayMs(midiStart_, midiHeard_, Frequency(), midiPeak_);
    trial.waveDelayMs = RynCalibrationDelayMs(waveStart_, waveHeard_, Frequency(), wavePeak_);
    trials_.push_back(trial);
    StopMonitor(false);
}

// Each tick is one step: up to step 4 the note is listened for, 5 plays the reference sound, 7
// stores the trial and stops the monitor, 8 moves on. The reference sound thus has two ticks, 802
// ms, to be heard, and the monitor rests for one tick before the next line opens it.
void CRynDeviceCalibDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id != kTimerId || finished_)
        return;
    ++step_;
    if (step_ == 5) {
        waveStart_ = Now();
        PlayReferenceSound();
    } else if (step_ == 7) {
        EndTrial();
    } else if (step_ == 8) {
        if (lines_.empty() || size_t(line_ + 1) >= lines_.size()) {
            Finish();
            return;
        }
        ++line_;
        // Set before StartTrial, so that the new line's levels are taken as the test note's and
        // not as the reference sound's.
        step_ = 0;
        StartTrial();
    }
    ShowProgress();
}

void CRynDeviceCalibDlg::ShowProgress()
{
    CVrxTraceScope trace(kFileId, 10);
    if (auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress)))
        progress->setValue(std::clamp(step_ + line_ * 8, 0, progress->maximum()));
}

// The monitor is already down here: EndTrial stopped it at step 7, or the last line never started
// it. finished_ goes up before the message boxes, so that ticks or levels arriving meanwhile
// cannot start another trial.
void CRynDeviceCalibDlg::Finish()
{
    CVrxTraceScope trace(kFileId, 11);
    finished_ = true;
    KillTimer(kTimerId);
    CRynLiveInputRoute::SetLevelListener(nullptr);
    result_ = RynEvaluateCalibration(lines_, trials_);
    if (!result_.responded) {
        // Drops whatever the evaluation left, so that GetCalibration answers plain defaults after
        // a failure.
        result_ = RynCalibrationResult{};
        RynUiMessage(kStrFailed, {}, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return;
    }
    // INT32_MIN stands for the default input, the same value StartTrial passes when there are no
    // lines.
    const std::string line = result_.monitorLine == INT32_MIN ? RynUiString(kStrDefault) : LineName(result_.monitorLine);
    const int answer = RynUiMessage(kStrAsk, {line, std::to_string(result_.latencyMs), std::to_string(result_.gainPercent)},
                                     kKepMbYesNo | kKepMbIconInformation);
    EndDialog(answer == kKepIdYes ? IDOK : IDCANCEL);
}

void CRynDeviceCalibDlg::NoAudioInput()
{
    CVrxTraceScope trace(kFileId, 12);
    finished_ = true;
    KillTimer(kTimerId);
    CRynLiveInputRoute::SetLevelListener(nullptr);
    RynUiMessage(kStrNoAudioInput, {}, kKepMbOk | kKepMbIconExclamation);
    EndDialog(IDCANCEL);
}

// Unlike Finish, this can come in the middle of a trial, with the monitor listening and the note
// sounding, so both are stopped here.
void CRynDeviceCalibDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 13);
    KillTimer(kTimerId);
    finished_ = true;
    CRynLiveInputRoute::SetLevelListener(nullptr);
    StopMonitor(true);
    CancelPlaying();
    EndDialog(IDCANCEL);
}

void CRynDeviceCalibDlg::GetResult(RynMidiOutputRecord& record) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (deviceId_ != kSoftSynth)
        record.latencyOut = result_.latencyMs;
    record.monitorLine = result_.monitorLine;
    record.monitorLevel = 100;
    record.monitorGain = result_.gainPercent;
}

LRESULT CRynDeviceCalibDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 15);
    if (message == kMsgAudioLevels) {
        OnLevels(uint64_t(wParam));
        return 0;
    }
    return CKepDialog::WindowProc(message, wParam, lParam);
}

// The monitor answers 0 when it runs. Without the application object the line counts as refused,
// which StartTrial handles.
bool CRynDeviceCalibDlg::StartMonitor(int line)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->StartAudioMonitor(app->GetMainWindowHandle(), line, 100, 5, 2, 0) == 0;
}

void CRynDeviceCalibDlg::StopMonitor(bool forget)
{
    CVrxTraceScope trace(kFileId, 17);
    if (CRynApp* app = GetRynApp())
        app->StopAudioMonitor(forget);
}

void CRynDeviceCalibDlg::PlayTestNote()
{
    CVrxTraceScope trace(kFileId, 18);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return;
    const CRynMusicTrack* tracks[1] = {testNote_.get()};
    // Counted from 0, so 9 is General MIDI's drum channel 10; on another channel key 38 would be a
    // pitched note.
    const uint8_t channels[1] = {9};
    app->PlayEvents(1, tracks, channels, false, 0xFFFF);
}

void CRynDeviceCalibDlg::PlayReferenceSound()
{
    CVrxTraceScope trace(kFileId, 19);
    // The sound card's own delay: what the test note's delay is measured against. Where
    // nothing plays it (or no monitor hears it) its delay stays unmeasured and the latency is
    // taken from the test note alone.
    KepPlayWaveResource(kReferenceSound);
}

void CRynDeviceCalibDlg::CancelPlaying()
{
    CVrxTraceScope trace(kFileId, 20);
    if (CRynApp* app = GetRynApp())
        app->CancelStream();
}

bool CRynDeviceCalibDlg::HasAudioInput() const
{
    CVrxTraceScope trace(kFileId, 21);
    // A mixer that cannot be opened counts as having no input.
    const std::unique_ptr<AudioMixer> mixer = AudioMixer::Open(0);
    if (mixer == nullptr)
        return false;
    for (const AudioMixerLine& destination : mixer->Destinations())
        if (destination.componentType == kMixerDestWaveIn)
            return true;
    return false;
}

int64_t CRynDeviceCalibDlg::Now() const
{
    CVrxTraceScope trace(kFileId, 22);
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

int64_t CRynDeviceCalibDlg::Frequency() const
{
    CVrxTraceScope trace(kFileId, 23);
    using Period = std::chrono::steady_clock::period;
    // Ticks a second are the inverse of the clock's period: 1/1000000000 s gives 1000000000. Now
    // reads the same clock, so an override has to replace both together.
    return int64_t(Period::den / Period::num);
}
