#pragma once
#include "music/song/RynSongSettings.h"

// The product's musical vocabulary for songs and styles: eight part types with their MIDI
// set-up and ranges, the default links between them, the first section and song events,
// and which event kinds each part may carry.
class CSongSettings : public CRynSongSettings {
    KEP_SETTINGS_CLASS(CSongSettings)
public:
    CSongSettings();

    void ResetDefaults() override;
    void ResetAsStyle() override;
    int GetLayoutCount() const override;
    uint16_t GetLayoutEntry(int index, RynPartRecord* record) const override;
    const RynLinkEntry* GetLinkTable(int& count) const override;
    uint16_t GetPartColourId(uint16_t trackId) const override;
    uint16_t GetPartShadeId(uint16_t trackId) const override;
    uint16_t GetPartIconId(uint16_t trackId) const override;
    uint32_t GetRangeEventKind(int32_t kind) const override;
    void SetDefaultRange(CKepEventKernel& range, uint16_t trackId) const override;
    void SetDefaultPartEvents(CKepEventState& events, uint16_t trackId) const override;
    void GetDefaultSection(uint16_t& id, std::string& name, int32_t& pickup) const override;
    void SetDefaultSongEvents(CKepEventState& events) const override;
    bool IsEventAllowed(uint16_t trackId, uint32_t kind) const override;
};
