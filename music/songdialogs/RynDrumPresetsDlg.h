#pragma once
#include "framework/windows/KepDialog.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <vector>

class CRynMidiTextMap;

// Preset Kits: one of the drum kits of the part's instrument definition, to replace the part's
// drums or to be merged into them.
class CRynDrumPresetsDlg : public CKepDialog {
public:
    enum : int { kKits = 11821, kDrums = 11822, kMerge = 11549 };

    explicit CRynDrumPresetsDlg(QWidget* parent = nullptr);
    void Setup(const CRynMidiTextMap* names, const CRynMidiTextMap* kits, KepColor text, KepColor back);
    // After OK: the chosen kit's drums and whether they are merged into the part's.
    void GetResult(std::vector<uint8_t>& drums, bool& merge) const;
    using CKepDialog::GetResult;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;

private:
    void ShowKit(int kit);

    const CRynMidiTextMap* m_names = nullptr;
    const CRynMidiTextMap* m_kits = nullptr;
    KepColor m_text = 0;
    KepColor m_back = 0xFFFFFF;
    bool m_merge = false;
    std::vector<uint8_t> m_drums;
};
