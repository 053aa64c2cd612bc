#pragma once
#include "music/songdialogs/RynAdjustPage.h"

// Swingize: apply or remove swing timing.
class CRynAdjustSwingizePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8510;
    static constexpr int kApply = 11718;
    static constexpr int kRemove = 11719;

    CRynAdjustSwingizePage();
    bool IsNothingToDo() const override { return false; }
    void ReadInto(RynAdjustChoice& choice) const override { choice.swing = m_swing ? 1 : 0; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    bool m_swing = true;
};
