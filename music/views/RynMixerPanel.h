#pragma once
#include "framework/controls/KepForm.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepKnobCtrl;
class CKepLevelMeter;
class CKepLightButton;
class CKepSliderCtrl;
class CRynSong;

// Notifications the mixer panel sends its parent (WM_COMMAND codes).
inline constexpr uint16_t RYN_MXN_MASTER_VOLUME = 0x5A5;
inline constexpr uint16_t RYN_MXN_TEMPO = 0x5A6;
inline constexpr uint16_t RYN_MXN_SONG_SETUP = 0x5A7;
inline constexpr uint16_t RYN_MXN_LEVEL = 0x5A8;
inline constexpr uint16_t RYN_MXN_PAN = 0x5A9;
inline constexpr uint16_t RYN_MXN_MUTE = 0x5AA;
inline constexpr uint16_t RYN_MXN_TRACK_SETUP = 0x5AB;
inline constexpr uint16_t RYN_MXN_CHORDS_SETUP = 0x5AC;

// One strip of the mixer: a track that makes notes, or the song as a whole.
struct RynMixerStrip {
    uint16_t trackId = 0;
    std::string name;
    uint32_t accent = 0;
    uint32_t background = 0;
    bool muted = false;
    uint16_t level = 0; // 14-bit
    uint16_t pan = 0;   // 14-bit
};

// The mixer beside the grid: a strip for every track that makes notes (instrument button,
// pan knob, level slider, mute lamp) and a master area with the song's volume and tempo,
// the two set-up buttons and a pair of level meters. Slider and knob drags are gathered and
// sent at most every 100 ms with their latest values.
class CRynMixerPanel : public CKepForm {
public:
    static constexpr int kMaxStrips = 5;
    static constexpr int kMasterVolumeId = 1;
    static constexpr int kTempoId = 2;
    static constexpr int kSongSetupId = 3;
    static constexpr int kChordsSetupId = 4;
    static constexpr int kLeftMeterId = 5;
    static constexpr int kRightMeterId = 6;
    static constexpr int kLevelId = 100;
    static constexpr int kPanId = 200;
    static constexpr int kSetupId = 300;
    static constexpr int kMuteId = 400;

    CRynMixerPanel(uint16_t layoutItem, bool setupButtons, QWidget* parent = nullptr);
    ~CRynMixerPanel() override;

    bool Create(QWidget* parent, int id);
    // Re-reads the song; only strips whose values changed are updated, unless the set of
    // tracks changed.
    void Refresh();
    // Display colours changed: the song's values again and the panel background anew.
    void RefreshAll();
    // Repaints the master volume's value and every strip's level value.
    void RepaintValues();
    // The workspace colour scheme (general item 108) for the panel and its controls.
    void OnSchemeChanged();
    void SetSong(const CRynSong* song) { song_ = song; }
    void SetLevels(int left, int right);
    CKepLevelMeter* GetMeter(bool right) const { return right ? rightMeter_ : leftMeter_; }
    // which 1: tempo factor, 0: volume factor, in millionths.
    void SetFactor(int which, int32_t millionths);
    uint16_t GetMasterVolume() const { return masterVolume_; }
    uint16_t GetTempo() const { return tempo_; }
    // The strip whose notification is being delivered; none otherwise.
    const RynMixerStrip* GetCurrentStrip() const;
    int GetStripCount() const { return static_cast<int>(strips_.size()); }
    const RynMixerStrip& GetStrip(int index) const { return strips_[size_t(index)]; }
    bool AreStripsOnTop() const { return stripsOnTop_; }
    // Sends the gathered changes now.
    void SendPendingChanges();
    // A 7-bit control position as the 14-bit value it stores, and back.
    static uint16_t PositionToValue(int32_t position) { return uint16_t((position & 0x7F) * 129); }
    static int32_t ValueToPosition(uint16_t value) { return (value >> 7) & 0x7F; }
    // A strip level's label: "[n]", or "n%" when levels show as percentages.
    static std::string LevelText(int32_t position, bool percent);

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnTimer(int id) override;
    void OnDraw(KepDC& dc) override;
    void OnSize() override;
    void PaintDecoration(KepDC& dc, const KepRect& rect) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The mute lamps' letter font for the panel's size.
    void UpdateLetterFont();
    void MatchMeterWidths();
    void BuildStrips();
    void UpdateStrip(int index);
    void UpdateMaster();
    void SendStripNotice(int index, uint16_t code);
    void Register();
    // The master area's shading and the backgrounds of the controls on it.
    void UpdateGradients();
    KepRect MasterArea() const;
    int32_t AreaTop(bool strips) const;
    uint32_t Color(uint16_t element) const;
    bool LevelsAsPercent() const;

    uint16_t layoutItem_;
    bool setupButtons_;
    const CRynSong* song_ = nullptr;
    bool stripsOnTop_ = true;
    std::vector<RynMixerStrip> strips_;
    RynMixerStrip master_;
    uint16_t masterVolume_ = 0;
    uint16_t tempo_ = 1200;
    bool timerRunning_ = false;
    bool pendingVolume_ = false;
    bool pendingTempo_ = false;
    bool pendingLevel_[kMaxStrips] = {};
    bool pendingPan_[kMaxStrips] = {};
    int currentStrip_ = -1;
    std::vector<CKepSliderCtrl*> levels_;
    std::vector<CKepKnobCtrl*> pans_;
    std::vector<CKepButton*> setups_;
    std::vector<CKepLightButton*> mutes_;
    CKepSliderCtrl* volumeSlider_ = nullptr;
    CKepSliderCtrl* tempoSlider_ = nullptr;
    CKepButton* songSetup_ = nullptr;
    CKepButton* chordsSetup_ = nullptr;
    CKepLevelMeter* leftMeter_ = nullptr;
    CKepLevelMeter* rightMeter_ = nullptr;
    int32_t tempoFactor_ = 1000000;
    int32_t volumeFactor_ = 1000000;
    double pixelRatio_ = 1.0; // of the paint under way
    std::vector<KepColor> masterGradient_; // one colour per pixel row; empty without shading
    std::vector<KepColor> stripGradient_;
};
