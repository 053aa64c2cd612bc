/*
 * Has the matcher search for chords at a given distance from a prior chord and returns them as a
 * pattern list together with that chord. An invalid prior chord gives an empty list and 0.
 */
#include "music/tools/model/RynNextChordFinder.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2368;
constexpr int kSameSizeApart = 4;
constexpr int kApart = 5;
} // namespace

int CRynNextChordFinder::FindSiblings(uint32_t prior, int degree, bool sameSizes, const CRynFormulaSettings& chords,
    CKepValueMap& siblings)
{
    CVrxTraceScope trace(kFileId, 1);
    siblings.RemoveAll();
    if (!CRynPattern(prior).IsValid())
        return 0;
    // A degree of 0 or less skips the search, leaving the prior chord alone in the list.
    if (degree > 0) {
        CRynMatcher matcher;
        matcher.FindPatterns(RynGetPatternPitchClasses(prior), sameSizes ? kSameSizeApart : kApart, 0xFFFF, degree,
            false, chords);
        matcher.FillPatternList(siblings, false);
    }
    siblings.SetAt(prior, 1);
    return siblings.GetCount();
}
