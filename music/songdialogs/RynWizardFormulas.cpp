/*
 * Picks the chord or scale types for the wizards, preferring the application's active set and
 * otherwise building standard sets that are kept for the rest of the run.
 */
#include "music/songdialogs/RynWizardFormulas.h"

#include "music/app/RynApp.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "common/VrxTraceScope.h"

#include <memory>

namespace {
constexpr uint16_t kFileId = 2195;
}  // namespace

CRynFormulaSettings& RynWizardFormulas(bool chords)
{
    CVrxTraceScope trace(kFileId, 1);
    // The standard types also serve when an application runs but has no active set.
    if (const CRynApp* app = GetRynApp())
        if (CRynFormulaSettings* active = app->GetActiveFormulas(chords))
            return *active;
    // The standard tables are registered before Init so that they are in place when the set is
    // made.
    static const auto standard = [](uint16_t kind) {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        auto set = std::make_unique<CRynFormulaSettings>();
        set->Init(kind, 0);
        return set;
    };
    // The first call to get this far builds both sets, whichever was asked for. Later calls return
    // the same objects, so a caller's changes to them persist.
    static const std::unique_ptr<CRynFormulaSettings> chordSet = standard(1);
    static const std::unique_ptr<CRynFormulaSettings> scaleSet = standard(0);
    return chords ? *chordSet : *scaleSet;
}
