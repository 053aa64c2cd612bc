#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

// One track listed in the staff notation, with its clef and display options.
struct StaffTrackItem {
    uint16_t trackId = 0;
    bool active = false;
    uint16_t clef = 0; // 0 automatic, 1 grand staff, 2 treble, 3 bass
    int32_t legers = -1; // ledger-line limit, -1 automatic
    uint16_t fit = 3; // 1 compress, 2 shift, 3 both
    uint16_t slash = 0; // 0 none, 1 if specified, 2 if inversion
    uint16_t controlFlags = 0; // bit 0 volume, bit 1 tempo, bit 2 marker labels
};

bool StaffTrackItemsEqual(const StaffTrackItem& a, const StaffTrackItem& b);

// How a song is turned into staff notation: resolution, short and octaved notes, sizing,
// spacing, decorations and the ordered list of shown tracks. Kind 1 is a song's own
// settings (its "Staff" section); kind 0 the staff sheet printout group.
class CRynStaffSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynStaffSettings)
public:
    CRynStaffSettings() = default;
    ~CRynStaffSettings() override;

    void ResetDefaults() override { SetDefaults(); }
    virtual void SetDefaults();
    void WriteToMap(KepStringMap& map) const override;
    // False (load problem 601) when an item or an option does not parse, or no item was read.
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // An index outside the list is an internal fault and answers a default item.
    const StaffTrackItem& GetItem(int index) const;
    // The index of the first item of the track, or the None value.
    int FindItem(uint16_t trackId) const;
    void SetItemActive(int index, bool active);
    void SetItemClef(int index, uint16_t clef);
    void SetItemLegers(int index, int32_t legers);
    void SetItemFit(int index, uint16_t fit);
    void SetItemSlash(int index, uint16_t slash);
    void SetItemControlFlags(int index, uint16_t flags);
    bool MoveItem(int index, bool up);
    void RemoveAllItems() { m_items.clear(); }
    static std::unique_ptr<StaffTrackItem> NewTrackItem() { return std::make_unique<StaffTrackItem>(); }
    void AppendItem(std::unique_ptr<StaffTrackItem> item) { m_items.push_back(std::move(item)); }

    int FitQuant(int ticksPerQuarter) const;
    bool IsUsingSong() const { return GetVariant() == 0 && m_useSong; }
    void CopyDisplayValues(const CRynStaffSettings& other);
    bool DiffersInContent(const CRynStaffSettings& other) const;

    bool m_useSong = false;
    bool m_multiLine = true;
    bool m_trackColor = true;
    int32_t m_quant = 4;
    bool m_ignoreShort = false;
    uint16_t m_octavedNotes = 2;
    uint16_t m_noteNames = 2;
    int32_t m_staveSize = 100;
    int32_t m_partGap = 100;
    int32_t m_lineGap = 100;
    bool m_fixedBars = false;
    int32_t m_kerning = 100;
    int32_t m_staveBars = 3;
    bool m_permitDotted = true;
    uint16_t m_tailBeam = 1;
    int32_t m_acciSpace = 0;
    uint16_t m_acciHarm = 2;
    uint16_t m_showBarNum = 2;
    bool m_sectBreaks = true;
    uint16_t m_partTitles = 5;
    uint16_t m_barDiv = 2;

private:
    StaffTrackItem* ItemAt(int index, uint16_t check);

    std::vector<std::unique_ptr<StaffTrackItem>> m_items;
};

// The staff bar's command ids for resolutions, bars per line and clefs.
int StaffQuantCommandId(int index);
int StaffQuantIndexFromCommand(int commandId);
int StaffQuantDivisor(int index);
int StaffQuantIndex(int divisor);
int StaveBarsCommandId(int bars);
int StaveBarsFromCommand(int commandId);
int StaffClefCommandId(int clef);
int StaffClefFromCommand(int commandId);
