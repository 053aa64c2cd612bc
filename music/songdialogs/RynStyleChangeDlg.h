#pragma once
#include "framework/windows/KepDialog.h"
#include "music/document/RynSongDialogs.h"

#include <string>
#include <vector>

class CKepButton;
class CKepDropValueCtrl;

// Change Style: which style the autostyle segments of the song, or of one track, use, which
// segments become autostyle segments and what else the style updates.
class CRynStyleChangeDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8537;
    static constexpr int kStyle = 11617;
    static constexpr int kTest = 11385;
    static constexpr int kDetails = 11935;
    static constexpr int kTrackOnly = 11909;
    static constexpr int kAllTracks = 11910;
    static constexpr int kEmpty = 11914;
    static constexpr int kRepeat = 11915;
    static constexpr int kSongSettings = 11911;
    static constexpr int kSongSettingsNote = 11913;
    static constexpr int kTrackSetup = 11438;
    static constexpr int kTrackSetupNote = 11916;
    static constexpr int kTrackScope = 11912;
    static constexpr int kTrackScopeNote = 11917;

    CRynStyleChangeDlg(const RynStyleChangeRequest& request, QWidget* parent = nullptr);
    // An audition still playing ends with the dialog.
    ~CRynStyleChangeDlg() override;
    // Fixes the scope: the current track only, or all tracks.
    void Setup(bool trackOnly);
    std::string GetStyleName() const { return m_styleName; }
    CKepDropValueCtrl* GetStyleList() const { return m_styles; }
    uint16_t GetStyleFlags() const;
    bool GetSegmentSwitch(bool repeat) const { return repeat ? m_repeat : m_empty; }
    // The text the Details button shows for a style; empty when the style cannot be had.
    static std::string StyleDetails(const std::string& name);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ReadControls();
    // Plays the chosen style for the track (or all tracks) in the audition substyle; unless
    // forced, only when the sound settings ask for sounds on selection.
    void Audition(bool forced);
    void UpdateControls();

    RynStyleChangeRequest m_request;
    std::string m_styleName;
    bool m_empty = false;
    bool m_repeat = false;
    bool m_songSettings = false;
    bool m_trackScope = false;
    bool m_trackSetup = false;
    bool m_all = true;
    bool m_preset = false;
    bool m_auditioning = false;
    std::vector<CKepButton*> m_buttons;
    CKepDropValueCtrl* m_styles = nullptr;
};
