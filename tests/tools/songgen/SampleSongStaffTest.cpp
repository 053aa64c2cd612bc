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

TEST(SampleSongStaff, ChordTracksShowTheirSlashBass)
{
    int chordTracks = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KES_SONGS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        ASSERT_TRUE(file.Open(entry.path().string(), CDiskFile::Mode::Read));
        ASSERT_EQ(archive.Read(file, 0), 0);
        for (int i = 0; i < archive.GetSectionCount(); ++i) {
            if (archive.GetSectionName(i) != "Staff")
                continue;
            for (const auto& [key, item] : archive.GetSectionMap(i)) {
                if (key.rfind("Item", 0) != 0)
                    continue;
                // Track id, active, clef, legers, fit, slash, control flags.
                std::vector<std::string> fields;
                std::stringstream text(item);
                for (std::string field; std::getline(text, field, ',');)
                    fields.push_back(field);
                ASSERT_EQ(fields.size(), 7u) << item;
                if (std::stoul(fields[0], nullptr, 16) >> 8 != 1)
                    continue;
                ++chordTracks;
                EXPECT_EQ(fields[5], "1") << item << ": \"If Specified\"";
            }
        }
    }
    EXPECT_GE(chordTracks, 12);
}

TEST(SampleSongStaff, ChordsStandOverTheMelodyAndTheWordsUnderIt)
{
    for (const auto& entry : std::filesystem::directory_iterator(KES_SONGS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        ASSERT_TRUE(file.Open(entry.path().string(), CDiskFile::Mode::Read));
        ASSERT_EQ(archive.Read(file, 0), 0);
        std::vector<std::string> rows;
        for (int i = 0; i < archive.GetSectionCount(); ++i) {
            if (archive.GetSectionName(i) != "Staff")
                continue;
            const KepStringMap& map = archive.GetSectionMap(i);
            for (int n = 0; map.count("Item" + std::to_string(n)) != 0; ++n) {
                const std::string& item = map.at("Item" + std::to_string(n));
                rows.push_back(item.substr(0, item.find(',')));
            }
        }
        const auto row = [&rows](const char* track) { return std::find(rows.begin(), rows.end(), track) - rows.begin(); };
        EXPECT_LT(row("100"), row("400"));
        if (std::find(rows.begin(), rows.end(), "600") != rows.end())
            EXPECT_EQ(row("600"), row("400") + 1) << "the words right under the melody";
    }
}

} // namespace
