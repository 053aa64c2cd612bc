#pragma once
#include "framework/devices/KepMixerControl.h"
#include "framework/devices/KepSoundCheck.h"
#include "framework/windows/KepDialog.h"

#include <QColor>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioMixer;
class CKepMidiGateway;

// The "Check Sound" dialog: the playback volume and mute of the main output, the wave output
// and the synthesizer, the MIDI output in use and what they mean for hearing the program. It
// plays a test sound, repairs low volumes, mutes and a missing MIDI output with one button,
// starts the desktop's mixer program, and follows changes made there while it is open.
class CKepSoundFixerDlg : public CKepDialog {
public:
    using MixerSource = std::function<std::unique_ptr<AudioMixer>()>;

    // midi: the application's MIDI side (output name, test sound); null for none.
    explicit CKepSoundFixerDlg(CKepMidiGateway* midi, QWidget* parent = nullptr);
    ~CKepSoundFixerDlg() override;

    // Where the mixer comes from; the system's first mixer by default.
    void SetMixerSource(MixerSource source) { mixerSource_ = std::move(source); }
    // What Fix runs when no MIDI output is open; by default the MIDI side picks and opens its
    // default output device.
    void SetMidiOutputOptions(std::function<void()> show) { showMidiOutputOptions_ = std::move(show); }

    const KepSoundCheck& GetCheck() const { return check_; }
    bool HasMixerError() const { return mixerError_; }
    // The text colour of a value, mute or diagnosis field.
    QColor GetFieldColor(int id) const;

    void OnTestSound();
    void OnFix();
    void OnSystemMixer();
    void OnMixerChange();
    void UpdateResults();

    // The desktop's mixer program by absolute path with its arguments; an empty path goes
    // back to looking for a known one. Never a bare name: nothing is looked up in PATH.
    static void SetSystemMixer(const std::string& path, const std::vector<std::string>& arguments);
    static bool FindSystemMixer(std::string& path, std::vector<std::string>& arguments);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnTimer(int id) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Whether a MIDI output is open, and its name: the MIDI side's by default.
    virtual bool HasMidiOutput() const;
    virtual std::string GetMidiOutputName() const;

private:
    void Diagnose();
    void CloseMixer();

    CKepMidiGateway* midi_;
    MixerSource mixerSource_;
    std::function<void()> showMidiOutputOptions_;
    KepSoundCheck check_;
    bool mixerError_ = false;
    std::unique_ptr<AudioMixer> mixer_;
    // Main volume, main mute, wave volume, wave mute, synthesizer volume, synthesizer mute.
    CKepMixerControl controls_[6];
};

// The diagnosis of a sound check as the dialog words it.
std::string KepSoundDiagnosisText(const KepSoundCheck& check, bool mixerError);
