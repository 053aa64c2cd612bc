#pragma once
#include "framework/settings/KepGeneralSettings.h"

// The music layer's general options: note names, staff and MIDI display, undo depth,
// playing level and the warnings that can be switched off (items 232-237).
class CRynGeneralSettings : public CKepGeneralSettings {
    KEP_SETTINGS_CLASS(CRynGeneralSettings)
public:
    CRynGeneralSettings();

    // Item 202 may name only the five black keys.
    bool ReadFromMap(const KepStringMap& map) override;
    // A reset keeps the playing level (item 216).
    void ResetDefaults() override;
    uint32_t GetQuestionText(uint16_t id) const override;

    bool BarTermItemChanged(const CRynGeneralSettings& other) const;
    bool NoteNameItemsChanged(const CRynGeneralSettings& other) const;
    bool NoteOrderItemChanged(const CRynGeneralSettings& other) const;
    bool ViewItemsChanged(const CRynGeneralSettings& other) const;
    bool MidiValueItemsChanged(const CRynGeneralSettings& other) const;
    bool UndoItemChanged(const CRynGeneralSettings& other) const;
};
