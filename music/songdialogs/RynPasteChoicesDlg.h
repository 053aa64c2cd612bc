#pragma once
#include "framework/windows/KepDialog.h"
#include "music/songdialogs/PasteChoiceRules.h"

class CKepPropGridCtrl;
class CRynPasteClipData;
class CRynSongSettings;
class QComboBox;

// The choices of a paste of copied cells: the operation, the kinds of events to include, the
// destination track of each copied track, and how notes and bars are fitted. It writes the
// choices straight into the paste; the caller pastes it, or drops it on Cancel.
class CRynPasteChoicesDlg : public CKepDialog {
public:
    enum : int {
        kReplace = 11417,
        kMerge = 11418,
        kInsert = 11420,
        kAppend = 11422,
        kControlEvents = 11641,
        kRepeatEvents = 11642,
        kAutostyleEvents = 11643,
        kDestinationLabel = 11646,
        kTracks = 11412,
        kGrid = 11411,
        kFitToTrack = 11648,
        kAlignLabel = 11645,
        kAlign = 11644,
    };

    // The settings, when given, colour the destination tracks as the song shows them.
    CRynPasteChoicesDlg(CRynPasteClipData& paste, const CRynSongSettings* settings, QWidget* parent = nullptr);
    ~CRynPasteChoicesDlg() override;

    CKepPropGridCtrl& Grid() const { return *m_grid; }
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    QComboBox* Combo(int id) const;
    void ShowControls();
    void AddRows();
    void OnGridChanged();
    void DrawValue(const struct KepDrawItemStruct& item) const;

    CRynPasteClipData& m_paste;
    const CRynSongSettings* m_settings;
    CKepPropGridCtrl* m_grid;
    RynDestinationLists m_lists;
};
