#pragma once
#include "music/songdialogs/RynPartRangePage.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/tracks/RynMidiTextMap.h"

#include <string>
#include <vector>

class CKepButton;
class QListWidget;

// The Drum Kit page of a drum part: the ordered drums of the part's kit facing the drums
// outside it. Drums the part plays never leave the kit.
class CRynDrumRangePage : public CRynPartRangePage {
public:
    enum : int {
        kIncludeTotal = 11409,
        kMoveUp = 11545,
        kMoveDown = 11546,
        kPlayIncluded = 11404,
        kInclude = 11403,
        kPresets = 11288,
        kReset = 11286,
        kAdd = 11362,
        kRemove = 11363,
        kExcludeTotal = 11410,
        kPlayExcluded = 11408,
        kExclude = 11407,
        kShowAll = 11820,
    };

    CRynDrumRangePage();

    void GetRangeSetting(CKepEventKernel& setting) const override;
    bool OnSetActive() override;
    const CRynDrumKitIndex& GetKit() const { return m_kit; }
    std::string GetDrumText(int pitch) const;
    // The drum names and preset kits of the part's current voice.
    const CRynMidiTextMap& GetDrumNames() const { return m_names; }
    const CRynMidiTextMap& GetPresetKits() const { return m_kits; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    QListWidget* List(bool include) const;
    std::vector<uint8_t> Selected(bool include) const;
    void FillLists(const std::vector<uint8_t>& includeSelection, const std::vector<uint8_t>& excludeSelection);
    void Refresh();
    void OnAdd();
    void OnRemove();
    void MoveSelected(bool up);
    void OnPresets();
    void OnResetClicked();
    void RebuildKit(const std::vector<uint8_t>& pitches);
    // Each list's "Total" label: the number of drums it holds.
    void UpdateTotals();
    void UpdateButtons();
    void PlayDrums(bool include, bool fromButton);
    bool IsUsed(int pitch) const;

    std::string m_totalFormat[2];
    uint16_t m_bank = 0x4000;
    uint8_t m_program = 128;
    CRynMidiTextMap m_names;
    CRynMidiTextMap m_kits;
    CRynDrumKitIndex m_kit;
    std::vector<CKepButton*> m_buttons;
    // Drums taken out of the kit stay in the exclude list whatever its filter until the list is
    // filled anew (Show All, another voice, a preset kit, Reset).
    std::vector<uint8_t> m_returned;
};
