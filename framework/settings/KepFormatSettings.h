#pragma once
#include "framework/settings/KepPrintElement.h"
#include "platform/gdi/KepDC.h"
#include "framework/settings/KepSettings.h"

#include <map>
#include <string>

// How each printed element of one report kind (the variant) looks, and whether colours
// are printed. Map texts: "Color", and "Item<id>" = the element's text form.
class CKepFormatSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKepFormatSettings)
public:
    CKepFormatSettings();

    void Init(uint16_t variant, uint16_t qualifier) override;
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    static void RegisterElementDefs(int count, const KepPrintElementDef* records);
    // Masks have bit k - 1 for report kind k; names and samples are "|"-separated.
    static void RegisterElementOrder(int count, const uint16_t* ids, const uint32_t* masks, const char* names,
        const char* samples);
    static std::string GetElementName(uint16_t id);
    static std::string GetElementSample(uint16_t id);
    static bool IsElementInKind(uint16_t id, uint16_t reportKind);
    static const KepPrintElementDef* GetElementDef(uint16_t id);
    static int GetElementCount();
    static uint16_t GetElementIdAt(int position);
    static void ResetOrderForTest();

    // Null when the group has no element of that id.
    const CKepPrintElement* GetElement(uint16_t id) const;
    CKepPrintElement* GetElement(uint16_t id);
    // With colour printing off, black text and white backgrounds.
    uint32_t GetColor(uint16_t id, bool text) const;
    int ScaleHeight(uint16_t id, int height, int percent) const;
    // The element's logical font (face, bold, italic); the caller sets the height.
    KepLogFont GetFont(uint16_t id) const;
    int32_t MeasureText(uint16_t id, int32_t height, std::string_view text, KepDC& dc) const;
    // Edges of a rectangle in a colour: 1 left, 2 top, 4 right, 8 bottom, 15 all; else nothing.
    static void DrawLine(KepDC& dc, const KepRect& rect, KepColor color, int sides);
    // An element's sample text, centred, on its background; returns the text box.
    KepRect DrawElementText(KepDC& dc, const KepRect& rect, uint16_t id, int percent, uint32_t flags) const;
    // The sample of an element on the Formatting page: 101-108 here (true); false for others.
    virtual bool DrawSample(KepDC& dc, const KepRect& rect, uint16_t id) const;
    bool IsColorPrinting() const { return m_colorPrinting; }
    void SetColorPrinting(bool on) { m_colorPrinting = on; }
    const std::map<uint16_t, CKepPrintElement>& Elements() const { return m_elements; }

private:
    bool m_colorPrinting = true;
    std::map<uint16_t, CKepPrintElement> m_elements;
};
