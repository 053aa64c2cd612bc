#pragma once
#include "framework/windows/KepDialog.h"
#include "music/exchange/RynQwertyMap.h"
#include "music/tools/dialogs/RynQwertyKeyRelay.h"
#include "music/tools/model/RynPatternCapture.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKepButton;
class CKepEventKernel;
class CKepEventState;
class CRynFormulaSettings;
class CRynRecordSettings;
class CRynPianoCtrl;
class CRynPatternStaffCtrl;
class QListWidget;

// "Record Chord" / "Record Scale": notes played on the MIDI keyboard, on the computer keyboard
// or with the mouse on the on-screen piano are captured once held for the capture delay,
// shown on a staff and recognised; the chosen chord or scale (with as much of the played
// voicing as the inversion mode keeps) is handed back for the cell.
class CRynPatternRecordDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8496;
    static constexpr int kCaptureOn = 11314;
    static constexpr int kClearCapture = 11609;
    static constexpr int kPlayCapture = 11332;
    static constexpr int kPlayPattern = 11336;
    static constexpr int kRecordOptions = 11551;
    static constexpr int kCaptureLabel = 11611;
    static constexpr int kStaff = 11476;
    static constexpr int kKindLabel = 11337;
    static constexpr int kCandidates = 11603;
    static constexpr int kEnforce = 11612;
    static constexpr int kKeyboard = 11599;
    static constexpr int kInversionLabel = 11694;
    static constexpr int kInversion = 11692;
    static constexpr int kCaptureTimer = 1;

    explicit CRynPatternRecordDlg(QWidget* parent = nullptr);
    ~CRynPatternRecordDlg() override;

    // track: the kind in the high byte (1 chord, 3 scale) and the track's index in the low
    // byte; voiceCount: the chord's voices (12 for a scale); inversionMode 0..2.
    void Setup(uint16_t track, int voiceCount, int inversionMode);
    // Runs the record options on a copy of the record settings for the track kind (1 chord,
    // 3 scale) with the pressed-key colour and the computer-keyboard map (null when the
    // input is a MIDI device); true when the user confirmed. Record Options is disabled
    // without one.
    using OptionsRunner = std::function<bool(QWidget* parent, CRynRecordSettings& settings, int kind,
                                             KepColor pressed, CRynQwertyMap* qwerty)>;
    void SetOptionsRunner(OptionsRunner runner) { optionsRunner_ = std::move(runner); }
    // The chord or scale types recognised (by default those in force in the application).
    void SetTypes(const CRynFormulaSettings* types) { types_ = types; }
    // The event for the cell (owned by the dialog), and the inversion mode chosen.
    const CKepEventKernel* GetPatternEvent(int* inversionMode);

    // Live input: the 128 key-state words of the MIDI input hook at a time in milliseconds.
    void OnMidiInput(const uint16_t* words, int64_t now);
    // The capture timer at a time: captures when the held keys stayed long enough.
    void OnCaptureTimer(int64_t now);

    const CRynPatternCapture& GetCapture() const { return capture_; }
    uint32_t GetSelectedPattern() const { return selected_; }
    CRynPatternStaffCtrl* GetStaff() const { return staff_; }
    CRynPianoCtrl* GetPiano() const { return piano_; }
    bool IsInputStarted() const { return inputStarted_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnTimer(int id) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void SetupPiano();
    void SetupCapture();
    void OnRecordOptions();
    void StartInput();
    void StopInput();
    void AfterCapture();
    void RecognizePatterns();
    void UpdateStaff();
    void UpdateControls();
    void ShowHeldKeys();
    void PlayNotes(const std::vector<uint8_t>& notes);
    void PlayPattern();
    void SetCaptureTimer(int64_t now);
    void OnPianoKey(uint16_t code);
    void OnCaptureToggle();
    void OnClearCapture();
    void OnPlayCapture();
    void OnPlayPattern();
    void OnCandidateChange();
    void OnEnforceToggle();
    void OnInversionChange();
    void OnAppActivate(bool active);
    bool TranslateKey(QKeyEvent* event, bool down);
    QListWidget* Candidates() const;
    const CRynFormulaSettings* Types() const;
    int64_t Now() const;

    bool chords_ = true;
    const CRynFormulaSettings* types_ = nullptr;
    uint16_t track_ = 0;
    int voiceCount_ = 12;
    int inversionMode_ = 0;
    KepColor patternColour_ = 0;
    KepColor listBackground_ = 0xFFFFFF;
    KepColor pressedColour_ = 0;
    uint16_t channelMask_ = 0xFFFF;
    bool recordingThru_ = false;
    std::unique_ptr<CKepEventState> savedThru_;
    std::unique_ptr<CRynQwertyMap> qwerty_;
    std::unique_ptr<CRynQwertyKeyRelay> keys_; // made at the first key
    CRynPatternCapture capture_;
    int recognised_ = -1;
    uint32_t selected_ = 0;
    bool inputStarted_ = false;
    CRynPatternStaffCtrl* staff_ = nullptr;
    CRynPianoCtrl* piano_ = nullptr;
    std::vector<CKepButton*> buttons_;
    std::unique_ptr<CKepEventKernel> result_;
    QElapsedTimer clock_;
    OptionsRunner optionsRunner_;
};
