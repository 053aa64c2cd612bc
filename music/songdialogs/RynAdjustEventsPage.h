#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>

// The adjust sheet's Operation page in the segment editor: which of seven adjustments to apply
// to the selected events. Each pick makes the sheet swap in that operation's page.
class CRynAdjustEventsPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8503;
    // The seven radio buttons, in the order of the operations they pick.
    static constexpr int kFirstRadio = 11740;
    static constexpr int kRadioCount = 7;

    CRynAdjustEventsPage();
    // Velocitize is offered (and preselected) only for kinds that make notes.
    void SetTrack(uint16_t trackId);
    uint16_t GetOperation() const;
    bool HasNotes() const { return m_hasNotes; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    uint16_t m_trackId = 0;
    bool m_hasNotes = false;
    int m_index = -1;
};
