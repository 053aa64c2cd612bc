#pragma once
#include "framework/windows/KepDialog.h"

#include <QRect>

#include <cstdint>
#include <memory>

class CKepMidiStream;
class CKepSliderCtrl;
class CRynMusicTrack;
class CRynSoundSettings;

// The metronome: one bar of clicks at a tempo and time signature, played as a stream and
// started again each time it ends, until stopped; a grid of numbered cells lights the beat
// being heard. Its five settings are hidden items 201-205 (tempo, time signature, beats,
// silent, accents).
class CRynMetronomeDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8454;
    static constexpr int kGrid = 11448;
    static constexpr int kPlay = 11326;
    static constexpr int kStop = 11312;
    static constexpr int kSlider = 11317;
    static constexpr int kTempoSymbol = 11505;
    static constexpr int kTempoEdit = 11313;
    static constexpr int kOptions = 11315;
    static constexpr int kTimeSigLabel = 11324;
    static constexpr int kTimeSig = 11321;
    static constexpr int kBeatsLabel = 11325;
    static constexpr int kBeats = 11323;
    static constexpr int kAccents = 11319;
    static constexpr int kSilent = 11322;
    static constexpr int kTicksPerQuarter = 144;

    // items: the values of hidden items 201-205.
    CRynMetronomeDlg(const int32_t (&items)[5], QWidget* parent = nullptr);
    ~CRynMetronomeDlg() override;

    // The settings the dialog keeps: hidden item MetronomeItemId(i) for i below MetronomeItemCount.
    static constexpr int MetronomeItemCount = 5;
    static uint16_t MetronomeItemId(int index);
    // The value of hidden item 201-205 now; the none value for another item.
    int32_t GetItemValue(int item) const;
    bool IsPlaying() const { return playing_; }
    int GetCurrentBeat() const { return currentBeat_; }
    CKepSliderCtrl* GetTempoSlider() const { return slider_; }
    // One bar as the metronome plays it, at 144 ticks per quarter note.
    static void CompileBar(CRynMusicTrack& track, uint16_t timeSig, bool silent, int beats, bool accents,
        const CRynSoundSettings& sound);
    // The beat (1-n) a stream position shows, allowing for the output's latency; 0 for none.
    static int BeatAtPosition(int32_t tick, int latencyMs, int tempo, uint16_t timeSig, bool looped);
    // The grid's rows and columns for n beats.
    static void GridShape(int beats, int& rows, int& columns);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FillBeats();
    void ShowValues();
    void ReadControls();
    void EnableControls();
    void ApplyTempoText();
    void SetTempo(int tempo, bool fromSlider);
    bool StartBar();
    void Stop();
    QRect BeatCell(int beat) const;
    void RepaintBeat(int beat);

    int tempo_ = 1200;
    uint16_t timeSig_ = 0x0404;
    int numerator_ = 4;
    int beats_ = 0;
    bool silent_ = false;
    bool accents_ = true;
    bool tempoEdited_ = false;
    bool playing_ = false;
    bool looped_ = false;
    int currentBeat_ = 0;
    std::unique_ptr<CKepMidiStream> stream_;
    CKepSliderCtrl* slider_; // the dialog's child once it has taken its place

    QRect grid_;
    QRect symbol_;  // where the tempo's note and "=" stand
};
