/*
 * Looks up how a display element is to be drawn: its colour, its shading and its font. The lookups
 * all start from the application's settings store and fall back to a plain answer when the
 * application, the store or the element is absent. Nothing is cached here, so a call sees the
 * settings as they are at that moment.
 */
#include "music/segment/controls/SegmentDisplay.h"

#include "framework/app/KepApp.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplayElement.h"
#include "framework/settings/KepDisplaySettings.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2317;
}  // namespace

namespace {
// Null stands for "no settings" whichever link of the chain is missing, so the callers test one
// pointer only.
const CKepDisplaySettings* DisplaySettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (CKepApp* app = KepGetApp())
        if (const auto* store = app->GetSettingsStore())
            return store->GetDisplaySettings();
    return nullptr;
}
} // namespace

KepColor SegmentElementColour(uint16_t element, KepColor fallback)
{
    CVrxTraceScope trace(kFileId, 2);
    const CKepDisplaySettings* display = DisplaySettings();
    return display != nullptr && display->GetElement(element) != nullptr ? display->GetColor(element) : fallback;
}

bool SegmentElementIs3D(uint16_t element)
{
    CVrxTraceScope trace(kFileId, 3);
    const CKepDisplaySettings* display = DisplaySettings();
    const CKepDisplayElement* own = display != nullptr ? display->GetElement(element) : nullptr;
    return own != nullptr && own->Is3D();
}

bool SegmentElementOwnFont(uint16_t element, KepLogFont& font)
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepDisplaySettings* display = DisplaySettings();
    const CKepDisplayElement* own = display != nullptr ? display->GetElement(element) : nullptr;
    // Stays null when the element was not found, so the single test below covers missing settings,
    // an unknown element and a missing definition.
    const KepDisplayElementDef* def = own != nullptr ? CKepDisplaySettings::GetElementDef(element) : nullptr;
    if (def == nullptr || (def->kindAndFields & kKepElementFace) == 0)
        return false;
    // The caller's font is overwritten before the face is checked, so it may have changed even
    // when the result is false.
    font = CKepDisplaySettings::GetElementLogFont(*own);
    return !font.faceName.empty();
}

KepLogFont SegmentElementFont(uint16_t element, int32_t height, int32_t weight)
{
    CVrxTraceScope trace(kFileId, 4);
    KepLogFont font;
    const CKepDisplaySettings* display = DisplaySettings();
    if (display != nullptr)
        if (const CKepDisplayElement* own = display->GetElement(element))
            font = CKepDisplaySettings::GetElementLogFont(*own);
    if (font.faceName.empty())
        font.faceName = "DejaVu Sans";
    // The element gives only face, weight and slant; its own height and width give way to the
    // caller's height and a width of 0.
    font.height = height;
    font.width = 0;
    // Weight 0 keeps the element's own, normal without settings.
    if (weight != 0)
        font.weight = weight;
    else if (font.weight == 0)
        font.weight = 400;
    return font;
}
