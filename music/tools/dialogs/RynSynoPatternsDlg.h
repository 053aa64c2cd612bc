#pragma once
#include "framework/windows/KepDialog.h"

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
    void FillSynonyms();
    void UpdateSynonym();
    void UpdateRoots();
    void PlayOrCopy(bool synonym, bool copy);
    QListWidget* List(int id) const;
    QComboBox* Key() const;

    bool scales_;
    uint32_t starting_ = 0;
    uint16_t part_ = 0;
    uint32_t base_ = 0;
    uint32_t synonym_ = 0;
};
