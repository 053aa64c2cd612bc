// The staff sheet of a sample song is a lead sheet: chords over the melody with the bass the chart
// gives them, the words under it.
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "platform/shell/DiskFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using StaffItem = std::vector<std::string>;  // track id, active, clef, legers, fit, slash, control flags

// The staff items of every sample song, in their order; empty when a song cannot be read.
std::vector<std::pair<std::string, std::vector<StaffItem>>> SongStaffItems()
{
    std::vector<std::pair<std::string, std::vector<StaffItem>>> songs;
    for (const auto& entry : std::filesystem::directory_iterator(KES_SONGS_DIR)) {
        std::vector<StaffItem> items;
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        if (file.Open(entry.path().string(), CDiskFile::Mode::Read) && archive.Read(file, 0) == 0) {
            for (int i = 0; i < archive.GetSectionCount(); ++i) {
                if (archive.GetSectionName(i) != "Staff")
                    continue;
                const KepStringMap& map = archive.GetSectionMap(i);
                for (int n = 0; map.count("Item" + std::to_string(n)) != 0; ++n) {
                    StaffItem fields;
                    std::stringstream text(map.at("Item" + std::to_string(n)));
                    for (std::string field; std::getline(text, field, ',');)
                        fields.push_back(field);
                    items.push_back(fields);
                }
            }
        }
        songs.emplace_back(entry.path().filename().string(), items);
    }
    return songs;
}

TEST(SampleSongStaff, ChordTracksShowTheirSlashBass)
{
    int chordTracks = 0;
    for (const auto& [song, items] : SongStaffItems()) {
        SCOPED_TRACE(song);
        EXPECT_FALSE(items.empty());
        for (const StaffItem& item : items) {
            ASSERT_EQ(item.size(), 7u);
            if (std::stoul(item[0], nullptr, 16) >> 8 != 1)
                continue;
            ++chordTracks;
            EXPECT_EQ(item[5], "1") << "\"If Specified\"";
        }
    }
    EXPECT_GE(chordTracks, 12);
}

TEST(SampleSongStaff, ChordsStandOverTheMelodyAndTheWordsUnderIt)
{
    for (const auto& [song, items] : SongStaffItems()) {
        SCOPED_TRACE(song);
        std::vector<std::string> rows;
        for (const StaffItem& item : items)
            rows.push_back(item.empty() ? std::string() : item[0]);
        const auto row = [&rows](const char* track) { return std::find(rows.begin(), rows.end(), track) - rows.begin(); };
        EXPECT_LT(row("100"), row("400"));
        if (std::find(rows.begin(), rows.end(), "600") != rows.end()) {
            EXPECT_EQ(row("600"), row("400") + 1) << "the words right under the melody";
        }
    }
}

} // namespace
