#pragma once
#include "framework/windows/KepDialog.h"
#include "music/tools/dialogs/RynPatternPopup.h"

#include <cstdint>
#include <vector>

class QListWidget;

// Chords To Scales: chords collected from the chooser or handed in from the song, and every
// scale type at every root that holds at least one of them, those holding the most first
// with the share they hold. The selected scale plays and copies.
class CRynChordsToScalesDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8459;
    static constexpr int kChords = 11366;
    static constexpr int kScales = 11365;
    static constexpr int kChordCount = 11368;
    static constexpr int kScaleCount = 11369;
    static constexpr int kAdd = 11362;
    static constexpr int kRemove = 11363;
    static constexpr int kClear = 11400;
    static constexpr int kPlayChord = 11344;
    static constexpr int kPlayScale = 11345;
    static constexpr int kCopyScale = 11936;
    static constexpr int kChordRelations = 11367;
    static constexpr int kScaleRelations = 11364;
    static constexpr int kHideSynonyms = 11333;

    explicit CRynChordsToScalesDlg(QWidget* parent = nullptr);

    void Setup(const std::vector<uint32_t>& chords, uint16_t part);
    void AddChords(const std::vector<uint32_t>& chords);
    uint32_t GetSelectedScale() const { return selected_; }
    CRynPatternPopup& GetPopup() { return popup_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void FindScales();
    void UpdateControls();
    void RemoveSelected();
    // The chord picker: opened (or closed) by Add, a chord picked in it, and its closing.
    void OnAddChord();
    void OnChordPicked(uint32_t chord);
    void OnPickerClosed(bool refocus);
    void PlayChord(uint32_t chord);
    QListWidget* List(int id) const;

    std::vector<uint32_t> starting_;
    uint16_t part_ = 0;
    uint32_t selected_ = 0;
    CRynPatternPopup popup_;
    // The picker closed because Add took the focus: that click does not open it again.
    bool reopenGuard_ = false;
};
