/*
 * Shows the volume and mute state of the main, wave and synthesizer lines with the MIDI output in
 * use, words a diagnosis and repairs what it can. The data passes through check_: Diagnose fills
 * it from the mixer controls, then UpdateResults and GetFieldColor turn it into texts, colours and
 * the state of the fix button, so Diagnose has to run first. Initialisation, the timer and the fix
 * command go through that pair. The mixer stays open from OnInitDialog until the dialog is hidden
 * or destroyed.
 */
#include "framework/app/KepSoundFixerDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/devices/KepMidiGateway.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/document/KepDocHost.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"

#include <QLabel>
#include <QProcess>

#include <filesystem>

#include <unistd.h>

namespace {
constexpr uint16_t kFileId = 1071;
constexpr int kDialogId = 4362;
constexpr int kSystemMixer = 7265;
constexpr int kTestSound = 7266;
constexpr int kFix = 7283;
constexpr int kDiagnosis = 7267;
constexpr int kMainValue = 7268;
constexpr int kWaveValue = 7274;
constexpr int kSynthValue = 7269;
constexpr int kOutput = 7270;
constexpr int kMainMute = 7271;
constexpr int kWaveMute = 7276;
constexpr int kSynthMute = 7272;
constexpr int kFollowTimer = 1;
constexpr int kFollowPeriod = 500;
constexpr int kMsgMixerFailed = 6202;
constexpr uint16_t kTestVolume = 0x3FFF;
constexpr uint32_t kTestSoundIcon = 5385;

// Colours as the dialog shows them: problem, warning, all well.
const QColor kRed(0xFF, 0, 0);
const QColor kDark(0x80, 0, 0);
const QColor kGreen(0, 0x80, 0);

std::string Text(uint32_t id)
{
    CVrxTraceScope trace(kFileId, 6);
    return KepLoadString(id);
}

// The name of a set of lines: main, wave, synthesizer.
std::string LineNames(bool main, bool wave, bool midi)
{
    CVrxTraceScope trace(kFileId, 7);
    // The flags form a bit set that indexes the table: main and wave give 1 | 2 = 3, thus string
    // 6266, and wave with synthesizer gives 6, string 6268. The empty set has index 0 and yields
    // no text.
    const int set = (main ? 1 : 0) | (wave ? 2 : 0) | (midi ? 4 : 0);
    static constexpr uint32_t kNames[8] = {0, 6216, 6267, 6266, 6217, 6218, 6268, 6265};
    return kNames[set] != 0 ? Text(kNames[set]) : std::string();
}

// Each limit belongs to the worse band: 20 is red, 21 to 45 dark red, 46 green.
// KepSoundDiagnosisText uses the same limits, and OnFix and UpdateResults the 45, so the numbers
// have to change together.
QColor VolumeColor(int32_t percent)
{
    CVrxTraceScope trace(kFileId, 8);
    return percent <= 20 ? kRed : percent <= 45 ? kDark : kGreen;
}

// The desktop's own mixer programs, by absolute path, the first installed one is used.
struct MixerProgram {
    const char* path;
    const char* argument;
};
constexpr MixerProgram kKnownMixers[] = {
    {"/usr/bin/pavucontrol", nullptr},
    {"/usr/bin/pwvucontrol", nullptr},
    {"/usr/bin/pavucontrol-qt", nullptr},
    {"/usr/bin/gnome-control-center", "sound"},
    {"/usr/bin/mate-volume-control", nullptr},
};

// A function-local static is built on first use, so a choice can be set before any dialog exists;
// it then holds for every dialog of the process.
std::string& ChosenMixerPath()
{
    CVrxTraceScope trace(kFileId, 9);
    static std::string path;
    return path;
}

std::vector<std::string>& ChosenMixerArguments()
{
    CVrxTraceScope trace(kFileId, 10);
    static std::vector<std::string> arguments;
    return arguments;
}

bool IsRunnable(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 11);
    std::error_code error;
    // A relative path is refused, so the result never depends on the current directory.
    // Directories can carry the execute bit too, hence the regular-file test; its error_code
    // overload reports failure as false instead of throwing.
    return std::filesystem::path(path).is_absolute() && std::filesystem::is_regular_file(path, error)
        && ::access(path.c_str(), X_OK) == 0;
}
} // namespace

// The first matching finding wins, in the order mixer failure, no MIDI output, muted lines, low
// volume. A muted line therefore hides a low one until it is unmuted.
std::string KepSoundDiagnosisText(const KepSoundCheck& check, bool mixerError)
{
    CVrxTraceScope trace(kFileId, 1);
    if (mixerError)
        return Text(6219);
    if (check.noMidiOutput)
        return Text(6223);
    if (check.mainMuted || check.waveMuted || check.synthMuted)
        return VrxFormatText(Text(6220), {LineNames(check.mainMuted, check.waveMuted, check.synthMuted)});
    // The stricter limit is tried first and ends the search: with main at 15, wave at 40 and
    // synthesizer at 80 the text is 6221 and names only the main line, although wave is within the
    // second limit.
    for (const auto& [limit, message] : {std::pair{20, 6221u}, std::pair{45, 6222u}}) {
        const bool main = check.mainVolume <= limit;
        const bool wave = check.waveVolume <= limit;
        const bool midi = check.synthVolume <= limit;
        if (main || wave || midi)
            return VrxFormatText(Text(message), {LineNames(main, wave, midi)});
    }
    return Text(6224);
}

CKepSoundFixerDlg::CKepSoundFixerDlg(CKepMidiGateway* midi, QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , midi_(midi)
    , mixerSource_([] { return AudioMixer::Open(0); })
{
}

CKepSoundFixerDlg::~CKepSoundFixerDlg()
{
    CVrxTraceScope trace(kFileId, 12);
    CloseMixer();
}

void CKepSoundFixerDlg::SetSystemMixer(const std::string& path, const std::vector<std::string>& arguments)
{
    CVrxTraceScope trace(kFileId, 13);
    ChosenMixerPath() = path;
    ChosenMixerArguments() = arguments;
}

bool CKepSoundFixerDlg::FindSystemMixer(std::string& path, std::vector<std::string>& arguments)
{
    CVrxTraceScope trace(kFileId, 14);
    // A chosen program replaces the list entirely: when it is not runnable the search fails
    // without trying the known mixers. Path and arguments are filled in even then, so callers must
    // go by the result.
    if (!ChosenMixerPath().empty()) {
        path = ChosenMixerPath();
        arguments = ChosenMixerArguments();
        return IsRunnable(path);
    }
    for (const MixerProgram& program : kKnownMixers) {
        if (IsRunnable(program.path)) {
            path = program.path;
            arguments.clear();
            if (program.argument != nullptr)
                arguments.emplace_back(program.argument);
            return true;
        }
    }
    return false;
}

bool CKepSoundFixerDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    // The program's own image button in place of the form's.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(this, buttons, {kTestSound}, {kTestSoundIcon}, INT32_MIN, INT32_MIN);
    AddToolTips({kTestSound});
    mixerError_ = false;
    // An empty source, a mixer that does not open and controls that cannot be opened all end in
    // the same mixerError_ state. Initialisation goes on then, without percentages and with the
    // fix button off.
    mixer_ = mixerSource_ ? mixerSource_() : nullptr;
    if (!mixer_ || !KepOpenSoundControls(mixer_.get(), controls_))
        mixerError_ = true;
    Diagnose();
    UpdateResults();
    OnTestSound();
    // The system tells nobody when its mixer changes: the dialog looks again twice a second.
    SetTimer(kFollowTimer, kFollowPeriod);
    return true;
}

bool CKepSoundFixerDlg::HasMidiOutput() const
{
    CVrxTraceScope trace(kFileId, 15);
    return midi_ != nullptr && midi_->HasMidiOut(false);
}

std::string CKepSoundFixerDlg::GetMidiOutputName() const
{
    CVrxTraceScope trace(kFileId, 16);
    return midi_ != nullptr ? midi_->GetMidiOutName() : std::string();
}

void CKepSoundFixerDlg::Diagnose()
{
    CVrxTraceScope trace(kFileId, 17);
    KepDiagnoseSound(check_, controls_, HasMidiOutput());
}

void CKepSoundFixerDlg::CloseMixer()
{
    CVrxTraceScope trace(kFileId, 18);
    // The controls are not used again once the dialog is gone.
    mixer_.reset();
}

bool CKepSoundFixerDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    if (code == BN_CLICKED) {
        switch (id) {
        case kSystemMixer:
            OnSystemMixer();
            return true;
        case kTestSound:
            OnTestSound();
            return true;
        case kFix:
            OnFix();
            return true;
        default:
            break;
        }
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CKepSoundFixerDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 20);
    if (id == kFollowTimer) {
        OnMixerChange();
        return;
    }
    CKepDialog::OnTimer(id);
}

void CKepSoundFixerDlg::hideEvent(QHideEvent* event)
{
    CVrxTraceScope trace(kFileId, 21);
    // The timer stops before the mixer closes, so that no later tick reads controls whose mixer is
    // gone.
    KillTimer(kFollowTimer);
    CloseMixer();
    CKepDialog::hideEvent(event);
}

void CKepSoundFixerDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 22);
    CKepDialog::paintEvent(event);
    // The four values read like read-only boxes in the theme's panel frames.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, {kMainValue, kWaveValue, kSynthValue, kOutput}, 1, 1);
}

void CKepSoundFixerDlg::OnTestSound()
{
    CVrxTraceScope trace(kFileId, 23);
    if (midi_ != nullptr)
        midi_->PlayTestSound(kTestVolume, midi_->GetDefaultReverb(), 24, 0);
}

void CKepSoundFixerDlg::OnSystemMixer()
{
    CVrxTraceScope trace(kFileId, 3);
    std::string path;
    std::vector<std::string> arguments;
    bool started = false;
    // A program that is not found and one that fails to start end in the same message. The start
    // is detached, so the mixer can outlive this process.
    if (FindSystemMixer(path, arguments)) {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        started = QProcess::startDetached(QString::fromStdString(path), list);
    }
    if (!started) {
        if (CKepDocHost* host = KepGetDocHost())
            host->ShowMessage(kMsgMixerFailed, {}, kKepMbOk | kKepMbIconExclamation);
    }
}

void CKepSoundFixerDlg::OnFix()
{
    CVrxTraceScope trace(kFileId, 4);
    // 75 % of the 16-bit range: 75 * 65535 / 100 gives 49151, well above the 45 % that counts as
    // low.
    const int32_t restored = MulDiv(75, 0xFFFF, 100);
    // Both arrays hold the findings of the last Diagnose, in the order main, wave, synthesizer
    // that the index into controls_ relies on.
    const int32_t percents[3] = {check_.mainVolume, check_.waveVolume, check_.synthVolume};
    const int32_t muted[3] = {check_.mainMuted, check_.waveMuted, check_.synthMuted};
    for (int line = 0; line < 3; ++line) {
        CKepMixerControl& volume = controls_[line * 2];
        CKepMixerControl& mute = controls_[line * 2 + 1];
        // Only lines in need are touched: with main at 30 and wave at 60, main is set to 75 % and
        // wave keeps its level. A control that is not open is passed over.
        if (volume.IsOpen() && percents[line] <= 45) {
            volume.SetValue(restored, -1);
            volume.Write();
        }
        if (mute.IsOpen() && muted[line] != 0) {
            mute.SetValue(0, -1);
            mute.Write();
        }
    }
    if (check_.noMidiOutput) {
        // When set, the callback takes the place of the automatic choice of the default output.
        if (showMidiOutputOptions_)
            showMidiOutputOptions_();
        else if (midi_ != nullptr)
            midi_->SelectDefaultMidiOutput();
    }
    // Reads the controls again, so that the display shows what the writes achieved and not what
    // was asked for.
    Diagnose();
    UpdateResults();
    OnTestSound();
}

void CKepSoundFixerDlg::OnMixerChange()
{
    CVrxTraceScope trace(kFileId, 24);
    // No mixer and no error means that it is not open yet or closed again, so there is nothing to
    // follow. After an error the update goes on, because the MIDI output can still change.
    if (!mixer_ && !mixerError_)
        return;
    Diagnose();
    UpdateResults();
}

void CKepSoundFixerDlg::UpdateResults()
{
    CVrxTraceScope trace(kFileId, 5);
    const std::string mute = Text(6215);
    SetDlgItemText(kMainMute, check_.mainMuted ? mute : std::string());
    SetDlgItemText(kWaveMute, check_.waveMuted ? mute : std::string());
    SetDlgItemText(kSynthMute, check_.synthMuted ? mute : std::string());
    if (mixerError_) {
        for (int id : {kMainValue, kWaveValue, kSynthValue})
            SetDlgItemText(id, {});
    } else {
        SetDlgItemText(kMainValue, VrxFormatText("%d%%", {check_.mainVolume}));
        SetDlgItemText(kWaveValue, check_.wavePresent ? VrxFormatText("%d%%", {check_.waveVolume}) : "--");
        SetDlgItemText(kSynthValue, check_.synthPresent ? VrxFormatText("%d%%", {check_.synthVolume}) : "--");
    }
    SetDlgItemText(kOutput, "  " + (check_.noMidiOutput ? Text(6144) : GetMidiOutputName()));
    SetDlgItemText(kDiagnosis, KepSoundDiagnosisText(check_, mixerError_));
    const bool low = check_.mainVolume <= 45 || check_.waveVolume <= 45 || check_.synthVolume <= 45;
    const bool muted = check_.mainMuted || check_.waveMuted || check_.synthMuted;
    // One line at 45 or less, one mute or a missing MIDI output is enough to enable the fix. A
    // mixer error turns it off in every case.
    EnableDlgItem(kFix, !mixerError_ && (low || muted || check_.noMidiOutput));
    for (int id : {kDiagnosis, kMainValue, kWaveValue, kSynthValue, kOutput, kMainMute, kWaveMute, kSynthMute}) {
        // The colours follow the values, so they are set anew after each update; the cast passes
        // over a missing item or one that is no label.
        if (auto* label = qobject_cast<QLabel*>(GetDlgItem(id))) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, GetFieldColor(id));
            label->setPalette(palette);
        }
    }
}

QColor CKepSoundFixerDlg::GetFieldColor(int id) const
{
    CVrxTraceScope trace(kFileId, 25);
    switch (id) {
    // A problem outranks a warning, so both flags together still give red.
    case kDiagnosis:
        // An error reading the mixer is a problem too, never shown as all being well.
        return check_.problem || mixerError_ ? kRed : check_.warning ? kDark : kGreen;
    case kMainMute:
    case kWaveMute:
    case kSynthMute:
        return kRed;
    case kMainValue:
        return VolumeColor(check_.mainVolume);
    case kWaveValue:
        return check_.wavePresent ? VolumeColor(check_.waveVolume) : QColor(Qt::black);
    case kSynthValue:
        return check_.synthPresent ? VolumeColor(check_.synthVolume) : QColor(Qt::black);
    case kOutput:
        return check_.noMidiOutput ? kRed : kGreen;
    default:
        return QColor(Qt::black);
    }
}
