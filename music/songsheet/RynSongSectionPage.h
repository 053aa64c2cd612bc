#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CKepPropGridCtrl;
class CKepSliderCtrl;
class CRynSongSettings;
class CVrxEditCtrl;

// The "Controls" page of the song sheet: the song's master volume and tempo on two sliders,
// and its structure, display, playback, style and MIDI engine settings in a grid. It writes
// into the sheet's working song settings only, and only when something was changed.
class CRynSongSectionPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8472;
    static constexpr int kVolume = 11436;
    static constexpr int kVolumeLabel = 11437;
    static constexpr int kTempo = 11313;
    static constexpr int kNoteSymbol = 11505;
    static constexpr int kTempoBox = 11435;
    static constexpr int kGrid = 11411;
    enum : int32_t {
        kRowResolution = 1,
        kRowPrefix = 2,
        kRowCountOff = 3,
        kRowPickup = 4,
        kRowTiming = 5,
        kRowMetronome = 6,
        kRowApplyTo = 7,
        kRowSongSettings = 8,
        kRowTrackSetup = 9,
        kRowTrackScope = 10,
        kRowMeter = 11,
        kRowLineLength = 12,
        kRowKey = 13,
        kRowPartialNotes = 14,
        kRowCellHeight = 15,
        kRowLoopPickup = 16,
        kRowReverb = 17,
        kRowCompound = 18,
    };

    // With base24 the two timing rows count in 24ths of a quarter note instead of ticks.
    explicit CRynSongSectionPage(bool base24 = false);
    ~CRynSongSectionPage() override;

    // Before the page is shown: the sheet's working song settings, and whether the song is
    // protected against part setup.
    void SetSettings(CRynSongSettings* settings, bool isProtected);

    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    CKepSliderCtrl* GetVolume() const { return m_volume; }
    CKepSliderCtrl* GetTempo() const { return m_tempo; }
    CVrxEditCtrl* GetTempoBox() const { return m_tempoBox; }

    bool OnSetActive() override;
    bool OnKillActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildLists();
    void BuildRows();
    void AddRow(int32_t id, uint32_t type, int label);
    void LoadValues();
    void SaveValues();
    void CommitChanges();
    void LoadSliders();
    void ShowVolume(int32_t value);
    int32_t SyncTempo(bool fromSlider);
    void TakeTypedTempo();
    void MarkChanged();
    void OnGridChange();
    // Tab, Up or Down past the grid's first or last row moves on to the page's other controls.
    void OnGridLeave(uint16_t code);
    void SetTimingBase(int32_t id, int32_t base);
    int32_t TimingBase() const;

    bool m_base24 = false;
    CRynSongSettings* m_settings = nullptr;
    bool m_protected = false;
    bool m_tempoTextChanged = false;
    bool m_unsaved = false;
    CKepPropGridCtrl* m_grid = nullptr;
    CKepSliderCtrl* m_volume = nullptr;
    CKepSliderCtrl* m_tempo = nullptr;
    CVrxEditCtrl* m_tempoBox = nullptr;
    QRect m_noteRect;
    KepLogFont m_boldFont;
    std::vector<int32_t> m_resolutionValues, m_meterValues, m_keyValues, m_lineValues, m_partialValues,
        m_countOffValues, m_pickupValues;
    std::vector<std::string> m_resolutionTexts, m_meterTexts, m_keyTexts, m_lineTexts, m_partialTexts, m_countOffTexts,
        m_pickupTexts;
};
