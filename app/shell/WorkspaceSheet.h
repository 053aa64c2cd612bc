#pragma once
#include "framework/windows/KepPropertySheet.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CKepConfigManager;
class CKepSettings;
class CGeneralPage;

// The Workspace Options sheet: working copies of the display (101), general (103), chord type
// (201), scale type (202), MIDI (203) and sound (204) groups, and the pages that edit them. The
// pages ask the sheet for values that other pages' copies hold, so a page sees the changes of
// another before they are applied.
class CWorkspaceSheet : public CKepPropertySheet {
public:
    // Page slots in sheet order; the General page is the sheet's own.
    enum Slot { MidiPage, GeneralPage, DisplayPage, ChordTypesPage, ScaleTypesPage, SoundsPage, SlotCount };
    using PageFactory = std::function<std::unique_ptr<CKepPropertyPage>(CWorkspaceSheet& sheet)>;
    // Where a page of another part of the program comes from; none leaves its slot empty.
    static void SetPageFactory(Slot slot, PageFactory factory);

    // The copies start as the live groups of the store.
    CWorkspaceSheet(const CKepConfigManager& config, QWidget* parent = nullptr, int startPage = 0);
    ~CWorkspaceSheet() override;

    // The working copy of group 101, 103, 201, 202, 203 or 204; null for another id.
    CKepSettings* GetCopy(uint16_t group) const;
    CGeneralPage* GetGeneralPage() const { return general_; }
    // The page in a slot; null when the slot is empty.
    CKepPropertyPage* GetSlotPage(Slot slot) const;
    // Sheet notification codes the pages ask with (the first message parameter).
    LRESULT Answer(WPARAM code, LPARAM value);

protected:
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    // The program's own page for a slot no factory fills.
    std::unique_ptr<CKepPropertyPage> CreateStandardPage(Slot slot);
    void Broadcast();

    const CKepConfigManager& config_;
    std::vector<std::pair<uint16_t, std::unique_ptr<CKepSettings>>> copies_;
    std::vector<std::unique_ptr<CKepPropertyPage>> pages_;
    std::array<CKepPropertyPage*, SlotCount> slotPages_{};
    CGeneralPage* general_ = nullptr;
};
