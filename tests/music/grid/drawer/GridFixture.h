#pragma once
// A laid-out song grid over the section tests' small section: chords, rhythm, melody and
// drums at 144 ticks per quarter, with the display settings' defaults.
#include "music/grid/drawer/GridRects.h"
#include "music/grid/drawer/RynSectionDrawer.h"
#include "music/settings/RynDisplaySettings.h"
#include "tests/music/grid/drawer/GridDisplay.h"
#include "platform/gdi/KepRecordingDC.h"
#include "tests/music/song/SectionFixture.h"

#include <vector>

namespace gridtest {

struct LaidOutGrid {
    sectiontest::Fixture song;
    CRynDisplaySettings display;
    CRynSectionDrawer drawer;
    KepRecordingDC dc {800, 600};

    explicit LaidOutGrid(int bars = 4, int32_t pickupBars = 0) : song(bars, false, true, 1, 0x0404, pickupBars)
    {
        gridtest::InitDisplay(display);
    }

    std::vector<uint16_t> Elements(uint16_t id) const
    {
        return std::vector<uint16_t>(size_t(song.section->GetTrackCount()), id);
    }

    // A box of width by height with 5 % margins, as the grid control lays out.
    void Layout(int32_t width, int32_t height, bool singleLine = false, bool banner = false, int32_t eighths = 32,
                int32_t ratio = 100)
    {
        const int32_t margin = width * 5 / 100;
        drawer.Layout(dc, CRynSectionDrawer::kScreen, song.section.get(), Elements(228), Elements(209), 0, 0, width,
                      height, margin, margin, singleLine, false, eighths, ratio, banner, 0, &display, nullptr);
    }
};

} // namespace gridtest
