// Paths shortened as DT_PATH_ELLIPSIS shortens them: the folders give way, the file's name stays.
#include <gtest/gtest.h>

#include "platform/gdi/KepPathEllipsis.h"
#include "platform/gdi/KepRecordingDC.h"

namespace {

struct PathCase {
    const char* path;
    int32_t width; // in letters: each letter is one unit wide
    const char* shown;
};

TEST(KepPathEllipsis, TheFoldersGiveWayBeforeTheFilesName)
{
    const PathCase cases[] = {
        {"/home/ann/Songs/Tune.mid", 24, "/home/ann/Songs/Tune.mid"}, // fits as it is
        {"/home/ann/Songs/Tune.mid", 18, "/home/.../Tune.mid"},
        {"/home/ann/Songs/Tune.mid", 12, ".../Tune.mid"},             // no folder letter left
        {"C:\\Music\\Songs\\Tune.mid", 16, "C:\\M...\\Tune.mid"},     // the other separator
        {"/a/Nocturne en mi majeur.mid", 12, ".../Noctu..."},          // the name alone is too wide
        {"Nocturne en mi majeur.mid", 12, "Nocturne ..."},             // no folder at all
        {"/a/b", 2, "..."},
    };
    const auto letters = [](std::string_view text) { return int32_t(text.size()); };
    for (const PathCase& c : cases) {
        const std::string shown = KepPathEllipsis(c.path, c.width, letters);
        EXPECT_EQ(shown, c.shown) << c.path << " in " << c.width;
        if (shown != "...")
            EXPECT_LE(int32_t(shown.size()), c.width) << c.path;
    }
}

// The lines DrawText lays out, as every device context lays them out.
struct LayoutDC : KepRecordingDC {
    using KepDC::LayoutText;
    using KepDC::TextLine;
};

TEST(KepPathEllipsis, DrawTextKeepsTheNameOfAPathThatDoesNotFit)
{
    LayoutDC dc; // 8 units a letter
    std::vector<LayoutDC::TextLine> lines;
    KepRect box {0, 0, 8 * 20, 16};
    dc.LayoutText("/home/ann/Arrangements/Tune.mid", box, DT_SINGLELINE | DT_PATH_ELLIPSIS, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "/home/an.../Tune.mid");

    dc.LayoutText("/home/ann/Arrangements/Tune.mid", box, DT_SINGLELINE | DT_END_ELLIPSIS, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "/home/ann/Arrange...") << "an end ellipsis cuts the end";
}

} // namespace
