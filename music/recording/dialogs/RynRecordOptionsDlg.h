#pragma once
#include "framework/foundation/KepMidiMap.h"
#include "framework/windows/KepDialog.h"
#include "platform/gdi/KepGdiTypes.h"
#include "music/settings/RynRecordSettings.h"

#include <memory>
#include <vector>

class CRynPianoCtrl;
class CRynQwertyMap;
class CRynQwertyKeyRelay;
class QComboBox;

// Record Options: the recording settings for the kind of track being recorded (keyboard
// range, key mapping and start key, tempo, metronome, count-off, transport keys, capture
// delay, multitone events), with a read-only piano showing the keys in use, the transport
// keys and the keys held on the input. The caller stores the edited settings after OK.
class CRynRecordOptionsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8494;
    static constexpr int kFrom = 11585, kTo = 11587, kKeyMapping = 11593, kStartKey = 11594;
    static constexpr int kTempo = 11595, kMetronome = 11434, kCountOff = 11596, kTransport = 11597;
    static constexpr int kCapture = 11602, kMultitone = 11671, kReset = 11286, kPiano = 11599, kGroup = 11600;

    explicit CRynRecordOptionsDlg(QWidget* parent = nullptr);
    ~CRynRecordOptionsDlg() override;

    // kind 1 chord, 2 rhythm, 3 scale, 4 melody, 5 drum; rows and row map give the key map
    // for kinds 2, 4 and 5; marks lists the transport mark kinds (zero-terminated).
    void Setup(const CRynRecordSettings& settings, int kind, int rows, const CKepMidiMap* rowMap, KepColor pressed,
               uint16_t scale, const std::vector<uint8_t>& marks, uint16_t inputChannels);
    // Computer-keyboard input is in use.
    void SetQwertyMap(CRynQwertyMap* map) { qwerty_ = map; }
    const CRynRecordSettings& GetOptions() const { return settings_; }
    CRynPianoCtrl* GetPiano() const { return piano_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // Hands a note or sustain message of the computer keyboard to the input, which sends it back
    // as live input.
    virtual void SendQwertyMessage(uint32_t message);

private:
    void FillLists();
    void LoadControls();
    void StoreControls();
    void EnableControls();
    void UpdatePiano();
    void OnListChange(int id);
    // Keeps From and To at least an octave apart after one of them changed.
    void CheckKeyRange(bool fromChanged);
    // The keys held on the MIDI input: 128 channel masks, one per key.
    void OnMidiInput(const uint16_t* masks);
    // Input is heard only while the program is active.
    void OnAppActivate(bool active);
    void HookInput(bool on);
    bool ForwardKey(QKeyEvent* event, bool down);
    QComboBox* Combo(int id) const;

    CRynRecordSettings settings_;
    int kind_ = 4;
    int rows_ = 0;
    CKepMidiMap rowMap_;
    bool hasRowMap_ = false;
    KepColor pressed_ = 0x808080;
    uint16_t scale_ = 0;
    std::vector<uint8_t> marks_;
    uint16_t inputChannels_ = 0xFFFF;
    CRynQwertyMap* qwerty_ = nullptr;
    std::unique_ptr<CRynQwertyKeyRelay> keys_; // made at the first key
    CRynPianoCtrl* piano_;
    bool loading_ = false;
};
