#pragma once
#include "framework/settings/KepSettings.h"

// A group whose values this program does not interpret yet (the chord and lyric sheet
// options): the stored texts are kept as they are, so saving the group loses nothing.
class CKeptTextSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKeptTextSettings)
public:
    void ResetDefaults() override { m_values.clear(); }
    void WriteToMap(KepStringMap& map) const override { map = m_values; }
    bool ReadFromMap(const KepStringMap& map) override
    {
        m_values = map;
        return true;
    }
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;
    const KepStringMap& Values() const { return m_values; }

private:
    KepStringMap m_values;
};
