#pragma once
#include "framework/windows/KepDialog.h"
#include "music/exchange/RynAudioCodec.h"

// "Select File Format": the codec, its type and the sound quality (one standard format),
// chosen from a codec list that someone else collected.
class CRynAudioCodecDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8525;
    static constexpr int kCodec = 11790;
    static constexpr int kType = 11791;
    static constexpr int kQuality = 11792;

    explicit CRynAudioCodecDlg(QWidget* parent = nullptr);

    // The choice must be one the codec resolved.
    void Setup(const CRynAudioCodec* codec, const RynCodecChoice& choice);
    void GetChoice(RynCodecChoice& choice) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void OnCodecChanged();
    void OnTypeChanged();
    void OnQualityChanged();
    void FillTypes();
    void FillQualities();

    const CRynAudioCodec* m_codec = nullptr;
    int m_driverId = 0;
    uint32_t m_formatTag = 0;
    int m_formatIndex = 0;
};
