/*
 * Gathers the settings and colours used to draw linked harmony and finds which harmony items a
 * rectangle shows. The naming, octave and scheme getters read the application's general items
 * through GeneralItem at each call, so nothing is cached here and a control without an application
 * gets the defaults. The formula lookup works the same way, with a standard set of its own to fall
 * back on.
 */
#include "music/segment/controls/HarmonyStrip.h"

#include "framework/app/KepApp.h"
#include "framework/drawing/KepColors.h"
#include "music/app/RynApp.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "music/tracks/RynLinkContext.h"

#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {
constexpr uint16_t kFileId = 2301;
}  // namespace

namespace {
constexpr int kItemScheme = 108;
constexpr int kItemNoteNames = 202;
constexpr int32_t kDefaultNoteNames = 0x10A0;
constexpr int kItemHarmonyNames = 203;
constexpr int32_t kDefaultHarmonyNames = 3; // "Strict Precision"
constexpr int kItemLowerOctaves = 212;
constexpr uint16_t kShadingElement = 243;

int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, fallback) : fallback;
}
} // namespace

bool RynVisibleHarmonyItems(const CRynSegmentLayout& layout, const CRynLinkContext& harmony, const KepRect& rect,
                            int32_t scrollX, int& first, int& last)
{
    CVrxTraceScope trace(kFileId, 2);
    const int count = harmony.GetItemCount();
    if (count == 0)
        return false;
    // Both edges go through the same lookup. With items 0 to 3, a left edge inside item 1 and a
    // right edge past the end give first 1 and last 3.
    const int32_t left = layout.ViewXToTick(rect.left, scrollX);
    const int32_t right = layout.ViewXToTick(rect.right, scrollX);
    // The item covering an edge; before the span the first, after it the last.
    const auto covering = [&](int32_t tick) {
        if (tick < harmony.GetItemStart(0))
            return 0;
        const int item = harmony.FindItem(tick);
        return item == KEP_NONE ? count - 1 : item;
    };
    first = covering(left);
    last = covering(right);
    return first <= last;
}

KepColor RynSchemeColour(uint16_t element)
{
    CVrxTraceScope trace(kFileId, 3);
    return GetSchemeElementColor(element, uint16_t(GeneralItem(kItemScheme, 0)));
}

KepColor RynHarmonyElementColour(const CRynLinkContext& harmony, bool first, KepColor fallback)
{
    CVrxTraceScope trace(kFileId, 4);
    // Element 0 means that the track names no colour element; the caller's fallback is then used
    // as it is.
    const uint16_t element = harmony.GetColorElement(first);
    return element != 0 ? SegmentElementColour(element, fallback) : fallback;
}

const CRynFormulaSettings* RynActiveFormulas(bool chords)
{
    CVrxTraceScope trace(kFileId, 5);
    // The application is asked on every call, so its formulas take over from the standard set as
    // soon as it exists.
    if (CRynApp* app = GetRynApp())
        return app->GetActiveFormulas(chords);
    // Without the program (a control on its own) the standard types name the harmony.
    static const auto standard = [] {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        // Built once, at the first call without an application, and held by the static until the
        // program ends, so the returned pointers stay valid. Index 0 serves the scales and index 1
        // the chords, as the return below picks them.
        auto sets = std::make_unique<std::array<CRynFormulaSettings, 2>>();
        (*sets)[0].Init(0, 2);
        (*sets)[1].Init(1, 2);
        return sets;
    }();
    return &(*standard)[chords ? 1 : 0];
}

uint16_t RynNoteNaming()
{
    CVrxTraceScope trace(kFileId, 6);
    return uint16_t(GeneralItem(kItemNoteNames, kDefaultNoteNames));
}

uint16_t RynHarmonyNaming()
{
    CVrxTraceScope trace(kFileId, 7);
    return uint16_t(GeneralItem(kItemHarmonyNames, kDefaultHarmonyNames));
}

bool RynLowerOctaves()
{
    CVrxTraceScope trace(kFileId, 8);
    return GeneralItem(kItemLowerOctaves, 0) != 0;
}

bool RynCellShading()
{
    CVrxTraceScope trace(kFileId, 9);
    return SegmentElementIs3D(kShadingElement);
}
