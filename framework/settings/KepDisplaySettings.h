#pragma once
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepSettings.h"

#include "platform/gdi/KepDC.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

// The look of the screen (group 101): per display element its face, switches, colour and
// image. Map texts: "Item<id>" = the element's text form.
class CKepDisplaySettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKepDisplaySettings)
public:
    CKepDisplaySettings();

    void Init(uint16_t variant, uint16_t qualifier) override;
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    static void RegisterElementDefs(int count, const KepDisplayElementDef* records);
    // Names and samples are "|"-separated texts, piece i for element i.
    static void RegisterElementOrder(int count, const uint16_t* ids, const char* names, const char* samples);
    static int GetElementCount();
    static uint16_t GetElementIdAt(int position);
    static std::string GetElementName(uint16_t id);
    static std::string GetElementSample(uint16_t id);
    static const KepDisplayElementDef* GetElementDef(uint16_t id);
    // Whether a level has registered the element; GetElementDef takes an unknown id for a fault.
    static bool IsElementDefined(uint16_t id);

    // Null for id 0.
    CKepDisplayElement* GetElement(uint16_t id);
    const CKepDisplayElement* GetElement(uint16_t id) const;
    uint32_t GetColor(uint16_t id) const;
    // The element's logical font; the caller sets the height. Id 0 is a fault.
    KepLogFont GetFont(uint16_t id) const;
    void DeleteElements() { m_elements.clear(); }
    const std::map<uint16_t, CKepDisplayElement>& Elements() const { return m_elements; }

    // The sample of an element on the Display page: the background, then the framework's
    // elements 101-109 (true); false for other ids, which derived levels draw.
    virtual bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id, uint16_t scheme, const CKepDisplayElement* text,
                            const CKepDisplayElement* background) const;
    // An element's sample text at percent of half the rectangle's height, centred (or
    // indented by its height); colour 0xFFFFFFFF: the element's own. Returns the text box.
    KepRect DrawElementText(KepDC& dc, const KepRect& rect, const CKepDisplayElement& element, int percent,
                            uint32_t flags, bool indent, KepColor color) const;
    // The logical font of an element (face, bold, italic), at no particular height.
    static KepLogFont GetElementLogFont(const CKepDisplayElement& element);

    // For tests: forgets the ordered list so that another one can be registered.
    static void ResetOrderForTest();

private:
    std::map<uint16_t, CKepDisplayElement> m_elements;
};
