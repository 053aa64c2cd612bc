#pragma once
#include "music/songdialogs/RynAdjustPage.h"

// Transpose: a number of semitones between the largest upward and downward moves the tracks
// allow, shown as intervals or, from a reference key, as the keys the music moves to.
class CRynAdjustTransposePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8504;
    static constexpr int kKey = 11707;
    static constexpr int kIntervals = 11708;
    static constexpr int kIntervalLabel = 11709;

    CRynAdjustTransposePage();
    bool IsNothingToDo() const override { return m_semitones == 0; }
    void ReadInto(RynAdjustChoice& choice) const override { choice.amount = m_semitones; }
    void SetStats(const RynAdjustStats& stats) override;
    int32_t GetSemitones() const { return m_semitones; }
    bool OnSetActive() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    // "(+)" for a move up, "(-)" for a move down, nothing for none.
    static const char* FormatDirection(int32_t semitones);
    void FillIntervalList();
    void UpdateIntervalLabel();

    int32_t m_semitones = 0;
    int32_t m_maxUp = 12;
    int32_t m_maxDown = 12;
    int32_t m_firstNote = 1;
    uint16_t m_spelling = 0;
};
