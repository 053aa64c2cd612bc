/*
 * Holds one flag, set by the page's two buttons and passed on through ReadInto as 1 or 0.
 */
#pragma once
#include "music/songdialogs/RynAdjustPage.h"

// Swingize: apply or remove swing timing.
class CRynAdjustSwingizePage : public CRynAdjustPage {
public:
    static constexpr int kDialogId = 8510;
    static constexpr int kApply = 11718;
    static constexpr int kRemove = 11719;

    CRynAdjustSwingizePage();
    // Removing swing is an operation as much as applying it, so neither setting counts as nothing
    // to do.
    bool IsNothingToDo() const override { return false; }
    // 1 applies swing timing, 0 removes it.
    int32_t GetSwing() const { return m_swing ? 1 : 0; }
    void ReadInto(RynAdjustChoice& choice) const override { choice.swing = GetSwing(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    bool m_swing = true;
};
