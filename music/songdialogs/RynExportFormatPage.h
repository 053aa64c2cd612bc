#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/exchange/RynAudioCodec.h"

#include <cstdint>

struct RynExportOptions;

// Export Song, step 2: where the files go and how they are written (MIDI layout, control
// and lyric tracks, suffix; the recording gain of an audio export).
class CRynExportFormatPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8470;
    static constexpr int kFolder = 12020;
    static constexpr int kBrowse = 12021;
    static constexpr int kFileName = 12022;
    static constexpr int kMidiLayout = 12023;
    static constexpr int kControlTrack = 12024;
    static constexpr int kLyricsTrack = 12025;
    static constexpr int kTempoEveryFile = 12026;
    static constexpr int kSuffix = 12027;
    static constexpr int kGain = 12028;
    static constexpr int kFormat = 12029;
    static constexpr int kSelectFormat = 12030;

    CRynExportFormatPage();
    void Setup(RynExportOptions* options, int32_t defaultGain, bool hasLyrics);
    void Collect();

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnWizardFinish() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void UpdateControls();
    // The audio format of the options, resolved against the encoders there are, and shown.
    void ShowAudioFormat();
    void SelectAudioFormat();
    RynCodecChoice AudioChoice() const;
    void SetAudioChoice(const RynCodecChoice& choice);

    RynExportOptions* m_options = nullptr;
    int32_t m_defaultGain = 100;
    bool m_hasLyrics = false;
    CRynAudioCodec m_codec;
    uint16_t m_codecType = 0;
};
