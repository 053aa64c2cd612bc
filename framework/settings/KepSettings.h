#pragma once
#include "framework/foundation/KepStringMap.h"

#include <cstdint>
#include <memory>

class CKepSettings;

// What the store keeps of a group's class: its name and how to make a fresh object of it.
struct KepSettingsClass {
    const char* name;
    std::unique_ptr<CKepSettings> (*create)();
};

// The one class record of a settings class; each class answers GetClass with it.
template <class T>
const KepSettingsClass& KepSettingsClassOf(const char* name)
{
    static const KepSettingsClass record { name, []() -> std::unique_ptr<CKepSettings> { return std::make_unique<T>(); } };
    return record;
}

#define KEP_SETTINGS_CLASS(Class)                                                                                      \
public:                                                                                                                \
    static const KepSettingsClass& ThisClass() { return KepSettingsClassOf<Class>(#Class); }                         \
    const KepSettingsClass& GetClass() const override { return ThisClass(); }

// The base of every settings group. A group is made by its class record, initialised with
// its variant, and exchanged with the store and with print templates as a map of texts.
class CKepSettings {
public:
    CKepSettings() = default;
    CKepSettings(const CKepSettings&) = delete;
    CKepSettings& operator=(const CKepSettings&) = delete;
    virtual ~CKepSettings();

    virtual const KepSettingsClass& GetClass() const = 0;
    // A fresh object of this object's class, reset to defaults with the same variant.
    std::unique_ptr<CKepSettings> CreateCopy() const;

    virtual void Init(uint16_t variant, uint16_t qualifier);
    // Empties the map, then adds one key/value text per stored value.
    virtual void WriteToMap(KepStringMap& map) const = 0;
    // Resets to defaults, then takes what it can use; false when a present value is
    // unusable (the caller resets the group).
    virtual bool ReadFromMap(const KepStringMap& map) = 0;
    // All values; variant and qualifier only with copyVariant.
    virtual void CopyFrom(const CKepSettings& other, bool copyVariant);
    virtual bool IsSameVariant(const CKepSettings& other) const;
    virtual void ResetDefaults() = 0;

    uint16_t GetVariant() const { return m_variant; }
    uint16_t GetQualifier() const { return m_qualifier; }
    bool IsSameClass(const CKepSettings& other) const { return &GetClass() == &other.GetClass(); }

private:
    uint16_t m_variant = 0;
    uint16_t m_qualifier = 0;
};
