#pragma once
#include <array>
#include "framework/windows/KepDialog.h"

#include <cstdint>

class CKepButton;
class QListWidget;

// Notes To Chords and Notes To Scales: twelve note buttons from the first note on; every
// chord or scale type at every root that holds the notes is listed best first, and the
// selected one can be played, copied, or handed back to be written into the song.
class CRynNotesToPatternsDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8455;
    static constexpr int kClearNotes = 11329;
    static constexpr int kPlayNotes = 11331;
    static constexpr int kMatches = 11335;
    static constexpr int kCount = 11339;
    static constexpr int kPlayPattern = 11336;
    static constexpr int kCopy = 11936;
    static constexpr int kRelations = 11334;
    static constexpr int kSwitch = 11333;
    static constexpr int kNoteButtons[12] = {11674, 11682, 11683, 11677, 11684, 11685, 11675, 11681, 11680, 11676,
        11678, 11679};
    static constexpr int kNoteLabels[12] = {11688, 11689, 11690, 11691, 11693, 11695, 11696, 11697, 11698, 11699,
        11701, 11703};

    explicit CRynNotesToPatternsDlg(QWidget* parent = nullptr);

    // notes: a 12-note mask (C = 0x8000); apply: Update is offered and ends the dialog with OK.
    void Setup(bool chords, uint16_t part, uint16_t notes, bool apply);
    uint32_t GetResult() const { return selected_; }
    uint16_t GetNotes() const { return notes_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void SetNotes(uint16_t notes);
    void FindMatches();
    void UpdateNoteLabels();
    void UpdateControls();
    void PlayNotes(uint16_t notes, bool forced);
    void PlayPattern();
    QListWidget* List() const;

    bool chords_ = true;
    uint16_t part_ = 0;
    uint16_t notes_ = 0;
    bool apply_ = false;
    uint32_t selected_ = 0;
    std::array<CKepButton*, 12> noteButtons_{};  // children of the dialog
};
