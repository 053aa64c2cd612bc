#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/dialogs/RynPatternPopup.h"

#include <cstdint>

class QListWidget;

// Transpose Chords (or Scales): a list of chords collected from the chooser, a source key
// and a target key, and the same list with every root moved by the interval between the
// keys. Either list plays entry by entry. A calculator: the song is not touched.
class CRynTransposePatternsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8534;
    static constexpr int kSourceKey = 11883;
    static constexpr int kSourceList = 11904;
    static constexpr int kAdd = 11362;
    static constexpr int kRemove = 11363;
    static constexpr int kTargetKey = 11885;
    static constexpr int kTargetList = 11887;
    static constexpr int kPlaySource = 11352;
    static constexpr int kPlayTarget = 11906;

    explicit CRynTransposePatternsDlg(bool scales, QWidget* parent = nullptr);

    // Adds an entry as a choice in the chooser does; false for a pattern without root or type.
    bool AddPattern(uint32_t pattern);
    CRynPatternPopup& GetPopup() { return popup_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void FillTransposed();
    void UpdateControls();
    void OnRemove();
    // A pattern chosen in the chooser: added, heard, and the focus back on the list.
    void OnChosen(uint32_t pattern);
    // Add opens the chooser above itself, or closes it when it is open.
    void OnAdd();
    // Either list's selection goes to the other list and is heard.
    void OnListSelect(int id);
    void PlayPattern(uint32_t pattern);
    QListWidget* List(int id) const;
    // Scrolls the second list so that its top entry is the first list's.
    static void ShowSameRows(QListWidget* from, QListWidget* to);

    bool scales_;
    CRynPatternPopup popup_;
    // The chooser closed because the Add button took the focus: that click only closed it.
    bool closedByButton_ = false;
};
