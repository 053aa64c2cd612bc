#include "SectionFixture.h"

#include "music/basics/MusicValueTypes.h"
#include "music/events/RynSegment.h"

#include <gtest/gtest.h>

namespace {

using namespace sectiontest;

// Ticks of every melody note, in section ticks.
std::vector<int32_t> MelodyTicks(const CRynSection& section, int melody)
{
    std::vector<int32_t> ticks;
    const CRynSegmentArray& array = *section.GetTrackArray(melody);
    for (int i = 0; i < array.GetCount(); ++i)
        for (int k = 0; k < array.GetAt(i)->GetCount(); ++k)
            ticks.push_back(array.GetStart(i) + array.GetAt(i)->GetTime(k));
    return ticks;
}

RynAdjustParams SwingMelody(int32_t swing)
{
    RynAdjustParams params;
    InitAdjustParams(params);
    params.operation = RYN_ADJUST_SWINGIZE;
    params.option = 0x400;
    params.rangeStart = 0;
    params.rangeEnd = 0;
    params.value6 = swing;
    return params;
}

TEST(SectionAdjust, RemoveSwingTimingTakesAppliedSwingBack)
{
    Fixture f(1, false, false);
    const int melody = f.Track(0x400);
    std::unique_ptr<CRynSegment> line = f.section->GetTrackArray(melody)->CreateSegment();
    line->Copy(*f.section->GetSegment(melody, 0), true);
    for (int eighth = 0; eighth < 4; ++eighth) {
        const CKepEventKernel note = Note(kTpq / 2, 60 + eighth);
        line->Insert(eighth * kTpq / 2, &note, false);
    }
    f.section->SetSegment(melody, 0, *line);

    f.section->Adjust(SwingMelody(1));
    EXPECT_EQ(MelodyTicks(*f.section, melody), (std::vector<int32_t>{0, 96, 144, 240}));
    f.section->Adjust(SwingMelody(0));
    EXPECT_EQ(MelodyTicks(*f.section, melody), (std::vector<int32_t>{0, 72, 144, 216}));
}

} // namespace
