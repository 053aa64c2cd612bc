/*
 * Passes the standard chord and scale tables to the formula code whenever a CFormulaSettings is
 * constructed.
 */
#include "app/product/FormulaSettings.h"

#include "common/VrxTraceScope.h"
#include "music/theory/RynStandardFormulas.h"

namespace {
constexpr uint16_t kFileId = 9209;

} // namespace

CFormulaSettings::CFormulaSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT, g_rynStandardScales);
}
