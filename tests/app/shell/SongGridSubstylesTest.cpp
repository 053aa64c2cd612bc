// The song grid's section markers show a substyle that none of the song's styles offers in
// grey, and one that every style offers in the substyle colour.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/grid/drawer/RynSectionDrawer.h"
#include "music/services/RynStyleManager.h"

#include <filesystem>

namespace {

using songview::SongViewTest;

constexpr uint16_t kSubstyleElement = 224;

// The colour of the frame of the substyle box at the start of the bar's marker strip.
QColor SubstyleFrameColour(const CRynSectionCtrl& grid, const QImage& picture, int bar)
{
    const KepRect strip = grid.GetDrawer().GetMarkerRect(bar);
    const int32_t h = strip.Height();
    const int x = strip.left + h / 8 - grid.GetScrollX();
    const int y = strip.top + h / 8 + 1 - grid.GetScrollY();
    EXPECT_TRUE(picture.rect().contains(x, y)) << "bar " << bar << " is in sight";
    return picture.pixelColor(x, y);
}

QColor ToQColor(KepColor colour)
{
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

TEST_F(SongViewTest, SubstylesNoStyleOfTheSongOffersAreGreyInTheGrid)
{
    Start();
    // A library of one style, which has substyles A and B.
    const std::filesystem::path styles = Path("Styles");
    std::filesystem::create_directories(styles);
    std::filesystem::copy_file(std::string(KES_TEST_DATA) + "/compiler/Beat.vry", styles / "Beat.vry");
    CRynStyleManager& library = *app_->GetStyleManager();
    library.SetFolder(styles.string());
    library.Refresh();
    ASSERT_NE(library.GetStyle("Beat"), nullptr);
    OpenFixtureSong();

    CRynSongSettings& settings = Song().GetSongSettings();
    const_cast<RynPartRecord*>(settings.GetParts().Lookup(0x0200))->styleName = "Beat";
    CRynSection& section = Section();
    CRynSegmentEvent marker;
    section.SetBarControl(0, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(2, 0, 0, "Verse"));
    section.SetBarControl(2, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(3, 0, 0, "Bridge"));
    section.SetBarControl(4, RYN_SEG_SECTION_MARKER, marker.MakeSectionMarker(16, 0, 0, "Chorus"));
    View().ShowSongSection(false);
    KepDeliverPosted();

    CRynSectionCtrl& grid = Grid();
    const QImage picture = grid.grab().toImage();
    const KepColor colour = app_->GetSettingsStore()->GetDisplaySettings()->GetColor(kSubstyleElement);
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 0), ToQColor(colour)) << "B is offered";
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 2), ToQColor(GrayColor(colour))) << "C is not";
    EXPECT_EQ(SubstyleFrameColour(grid, picture, 4), ToQColor(colour)) << "X is never grey";
}

} // namespace
