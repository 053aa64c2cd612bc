/*
 * Publishes the built-in segment view and the tool defaults for three kinds of part. The first
 * object to find nothing published does the work, and later ones return at once.
 */
#include "app/product/SegmentSettings.h"

#include "common/VrxTraceScope.h"
#include "music/events/RynSegmentEvent.h"

namespace {
constexpr uint16_t kFileId = 9211;

// A fraction of a whole note: numerator << 16 | denominator.
constexpr int32_t Fraction(int32_t numerator, int32_t denominator)
{
    // Fraction(1, 4) gives 0x10004. The denominator must fit in 16 bits, or it would run into the
    // numerator.
    return numerator << 16 | denominator;
}
} // namespace

CSegmentSettings::CSegmentSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    if (SegmentDefaultsPublished())
        return;
    static constexpr int32_t kMelody[12] = { 96, 1, 1, 24, Fraction(1, 4), 0, 0, 0, 8192, 2, 3, 4 };
    static constexpr int32_t kRhythm[12] = { 96, 1, 1, 24, Fraction(1, 16), 0, 24, 0, 8192, 2, 3, 4 };
    static constexpr int32_t kDrum[12] = { 96, 1, 1, 24, Fraction(1, 8), 0, 0, 0, 0, 0, 0, 0 };
    CRynSegmentEvent melody, rhythm, drum;
    // Slots 2, 4 and 5 are filled below, and the others stay null.
    std::array<const CKepEventKernel*, 8> toolDefaults {};
    toolDefaults[4] = melody.MakeToolDefaults(kMelody);
    toolDefaults[2] = rhythm.MakeToolDefaults(kRhythm);
    toolDefaults[5] = drum.MakeToolDefaults(kDrum);
    RynSegmentView view;
    view.horizontalZoom = 100;
    view.verticalZoom = 100;
    view.grid = 2;
    view.snap = 1;
    view.flag2 = 0;
    view.properties = 0;
    view.size = 170;
    PublishSegmentDefaults(view, toolDefaults);
}
