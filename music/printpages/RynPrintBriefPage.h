#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>

class CRynBriefSettings;
class CRynSongParts;

// The "Lyric Sheet" page of the printing options: which of section labels, chords and lyrics
// print, sizing and spacing, marker labels and page breaks, the slash bass, beat markers and
// their character, chords above or below the lyrics and rejoined words. It edits the sheet's
// copy of the lyric sheet settings and applies it with command 0xC106.
class CRynPrintBriefPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8491;
    static constexpr int kSections = 11849;
    static constexpr int kChords = 11847;
    static constexpr int kLyrics = 11850;
    static constexpr int kSizingLabel = 11861;
    static constexpr int kSizing = 11845;
    static constexpr int kSpacingLabel = 11862;
    static constexpr int kSpacing = 11846;
    static constexpr int kGapsLabel = 11858;
    static constexpr int kGaps = 11848;
    static constexpr int kMarkerLabelsLabel = 11860;
    static constexpr int kMarkerLabels = 11851;
    static constexpr int kWholeSections = 11854;
    static constexpr int kSlashBassLabel = 11859;
    static constexpr int kSlashBass = 11853;
    static constexpr int kBeatMarkers = 11855;
    static constexpr int kBeatChar = 11863;
    static constexpr int kAboveLyrics = 11856;
    static constexpr int kRejoin = 11852;
    static constexpr int kReset = 11286;
    static constexpr int kApplyCommand = 0xC106;

    CRynPrintBriefPage();
    // The page edits the settings; the parts say whether the song has chords and lyrics.
    void Attach(CRynBriefSettings* settings, const CRynSongParts* parts);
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

    CRynBriefSettings* settings_ = nullptr;
    bool hasChord_ = false;
    bool hasLyric_ = false;
};
