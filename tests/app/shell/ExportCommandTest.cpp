// File > Export Song from the song grid: the wizard starts on the bars the user selected.
#include "tests/app/shell/ModalDialogWatch.h"
#include "tests/app/shell/SongViewHarness.h"

#include "music/songdialogs/RynExportSheet.h"
#include "music/tracks/RynControlArray.h"

namespace {

using songview::SongViewTest;
using songview::WhenShown;

constexpr int kExportSong = 59777;

class ExportCommandTest : public SongViewTest {
protected:
    // Selects bars first to last of the tracks from firstTrack to lastTrack, as a drag does.
    void SelectBars(int first, int last, int firstTrack, int lastTrack)
    {
        const CRynControlArray& bars = Section().GetBarArray();
        const RynCellRange range{bars.GetStart(first), firstTrack, bars.GetRange(last).last, lastTrack};
        Grid().SetSelection(Section().CellAtBar(firstTrack, first, false), range, true);
        KepDeliverPosted();
    }
    // The span the Export Song wizard opens with; the wizard is cancelled.
    std::pair<int32_t, int32_t> WizardSpan()
    {
        bool reached = false;
        std::pair<int32_t, int32_t> span{-1, -1};
        WhenShown<CRynExportSheet>([&span](CRynExportSheet& sheet) {
            sheet.GetSpanBars(span.first, span.second);
            EXPECT_TRUE(sheet.PressButton(IDCANCEL));
        }, reached);
        EXPECT_TRUE(Command(kExportSong));
        EXPECT_TRUE(reached);
        return span;
    }
};

TEST_F(ExportCommandTest, TheExportWizardStartsOnTheSelectedBarsOrTheWholeSection)
{
    Start();
    OpenFixtureSong();
    const int lastBar = Section().GetBarCount() - 1;
    const int tracks = Section().GetTrackCount();
    struct Case {
        const char* what;
        int first, last, firstTrack, lastTrack; // first < 0: no range, only the cursor
        int32_t spanFirst, spanLast;
    };
    const Case cases[] = {
        {"cursor only: the whole section", -1, -1, 0, 0, 0, lastBar},
        {"bars 3-6 of every track", 2, 5, 0, tracks - 1, 2, 5},
        {"bars 8-9 of two tracks", 7, 8, 1, 2, 7, 8},
        {"bar 5 of two tracks", 4, 4, 1, 2, 4, 4},
        // One cell is no range in the grid: as the cursor alone.
        {"one cell", 4, 4, 3, 3, 0, lastBar},
    };
    for (const Case& c : cases) {
        if (c.first < 0)
            Grid().SetSelection(Section().CellAtBar(0, 6, false), kRynNoneCellRange, true);
        else
            SelectBars(c.first, c.last, c.firstTrack, c.lastTrack);
        KepDeliverPosted();
        EXPECT_EQ(WizardSpan(), std::make_pair(c.spanFirst, c.spanLast)) << c.what;
    }
}

} // namespace
