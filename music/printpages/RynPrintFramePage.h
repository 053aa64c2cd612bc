#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>

class CRynFrameSettings;
class CRynSongParts;

// The "Chord Sheet" page of the printing options: frames, bar markers and time signatures,
// how chords and lyrics fit, the slash bass, line length and sizes, and what divides the
// sections. It edits the sheet's copy of the chord sheet settings and applies it with
// command 0xC105.
class CRynPrintFramePage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8540;
    static constexpr int kFrameAround = 11315;
    static constexpr int kBarMarkersLabel = 11939;
    static constexpr int kBarMarkers = 11940;
    static constexpr int kTimeSignatures = 11321;
    static constexpr int kFitLyricsLabel = 11948;
    static constexpr int kFitLyrics = 11942;
    static constexpr int kFitChordsLabel = 11947;
    static constexpr int kFitChords = 11943;
    static constexpr int kSlashBassLabel = 11946;
    static constexpr int kSlashBass = 11941;
    static constexpr int kLineLength = 11622;
    static constexpr int kCellHeight = 11627;
    static constexpr int kLineSpacing = 11846;
    static constexpr int kDivideWith = 11945;
    static constexpr int kReset = 11286;
    static constexpr int kApplyCommand = 0xC105;

    CRynPrintFramePage();
    // The page edits the settings; the parts say whether the song has chords and lyrics.
    void Attach(CRynFrameSettings* settings, const CRynSongParts* parts);
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void FillLists();
    void LoadControls();
    void SaveControls();
    void UpdateEnabling();
    void OnChange();
    void OnReset();

    CRynFrameSettings* settings_ = nullptr;
    bool hasChord_ = false;
    bool hasLyric_ = false;
};
