// The printing templates the installation ships: one a report kind, each a "vrt" archive
// whose sections are the kind's settings groups in order, each readable by its group.
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "framework/settings/KepSettings.h"
#include "platform/shell/DiskFile.h"
#include "tools/templategen/PrintTemplates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

TEST(PrintTemplates, OneForEachReportKindWithItsGroupsInOrder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(KES_TEMPLATES_DIR))
        files.insert(entry.path().filename().string());
    std::set<std::string> expected;
    std::set<uint16_t> types;
    for (const templategen::TemplateKind& kind : templategen::TemplateKinds()) {
        expected.insert(std::string(kind.name) + ".vrt");
        types.insert(kind.reportType);
    }
    EXPECT_EQ(files, expected);
    EXPECT_EQ(types, (std::set<uint16_t> {1, 5, 6, 7}));

    for (const templategen::TemplateKind& kind : templategen::TemplateKinds()) {
        SCOPED_TRACE(kind.name);
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        ASSERT_TRUE(file.Open((fs::path(KES_TEMPLATES_DIR) / (std::string(kind.name) + ".vrt")).string(), CDiskFile::Mode::Read));
        ASSERT_EQ(archive.Read(file, 0), 0);
        EXPECT_EQ(archive.GetType(), "vrt");
        EXPECT_EQ(archive.GetSubtype(), kind.reportType);
        EXPECT_EQ(archive.GetVersion(), 12441);
        EXPECT_EQ(archive.GetAuthor(), "");
        EXPECT_EQ(archive.GetEncrypt(), 0u);
        // Exactly the kind's groups, in order, each read back by its own settings group
        // without a problem and giving the same keys again.
        ASSERT_EQ(archive.GetSectionCount(), int(kind.groups.size()));
        for (size_t i = 0; i < kind.groups.size(); ++i) {
            EXPECT_EQ(archive.GetSectionName(int(i)), kind.groups[i].section);
            std::unique_ptr<CKepSettings> group = templategen::MakeGroup(kind.groups[i].id);
            ASSERT_NE(group, nullptr);
            const KepStringMap& stored = archive.GetSectionMap(int(i));
            EXPECT_FALSE(stored.empty()) << kind.groups[i].section;
            EXPECT_TRUE(group->ReadFromMap(stored)) << kind.groups[i].section;
            KepStringMap again;
            group->WriteToMap(again);
            EXPECT_EQ(again, stored) << kind.groups[i].section;
        }
    }
}

// A chart's slash chords keep their bass on the sheets our templates print ("D/F#", not "D").
TEST(PrintTemplates, ChordAndLyricSheetsShowTheBassAChordGives)
{
    const struct {
        const char* file;
        const char* section;
        const char* key;
    } cases[] = {{"Chord Sheet.vrt", "Frame", "SlashChord"}, {"Lyric Sheet.vrt", "Brief", "SlashBass"}};
    for (const auto& c : cases) {
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        ASSERT_TRUE(file.Open((fs::path(KES_TEMPLATES_DIR) / c.file).string(), CDiskFile::Mode::Read)) << c.file;
        ASSERT_EQ(archive.Read(file, 0), 0) << c.file;
        bool found = false;
        for (int i = 0; i < archive.GetSectionCount(); ++i) {
            if (archive.GetSectionName(i) != c.section)
                continue;
            found = true;
            EXPECT_EQ(archive.GetSectionMap(i).at(c.key), "1") << c.file << ": \"If Specified\"";
        }
        EXPECT_TRUE(found) << c.file;
    }
}

} // namespace
