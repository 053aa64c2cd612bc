#pragma once
#include "framework/windows/KepDialog.h"

#include <QRect>

#include <cstdint>

class QComboBox;
class QListWidget;

// Chord Synonyms and Scale Synonyms: the types whose notes another type holds at some root;
// for the chosen one its synonyms, a table lining up the degrees of both, and the root of
// the synonym read in a chosen key (or as a Roman numeral). Either one plays and copies.
class CRynSynoPatternsDlg : public CKepDialog {
public:
    static constexpr int kChordDialogId = 8457;
    static constexpr int kBases = 11349;
    static constexpr int kSynonyms = 11350;
    static constexpr int kKey = 11351;
    static constexpr int kBaseName = 11354;
    static constexpr int kSynonymName = 11355;
    static constexpr int kSynonymRoot = 11356;
    static constexpr int kBaseTitle = 11357;
    static constexpr int kSynonymTitle = 11358;
    static constexpr int kPlayBase = 11352;
    static constexpr int kPlaySynonym = 11353;
    static constexpr int kCopyBase = 11936;
    static constexpr int kCopySynonym = 11937;
    static constexpr int kMsgNoSynonyms = 10618;

    CRynSynoPatternsDlg(bool scales, QWidget* parent = nullptr);

    void Setup(uint32_t startingPattern, uint16_t part);
    uint32_t GetBase() const { return base_; }
    uint32_t GetSynonym() const { return synonym_; }
    // The chosen key root (1-12), 0 for the Roman-numeral view.
    int GetKeyRoot() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The degree table: from the key box's left to the Play button's right and from the middle
    // of one title to the middle of the other, widened by 12 pixels; four lines across it.
    void LayoutTable();
    // The selected base type; 0 until the user chooses one.
    uint32_t SelectedBase() const;
    void OnBaseChanged();
    void FillSynonyms();
    void UpdateSynonym();
    void UpdateRoots();
    // The base or the synonym moved into the chosen key.
    uint32_t PatternInKey(bool synonym) const;
    void Play(bool synonym);
    void CopyPattern(bool synonym);
    QListWidget* List(int id) const;
    QComboBox* Key() const;

    bool scales_;
    uint32_t starting_ = 0;
    uint16_t part_ = 0;
    uint32_t base_ = 0;
    uint32_t synonym_ = 0;
    QRect table_;
    int lines_[4] = {};
};
