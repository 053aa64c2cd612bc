/*
 * Checks that print settings survive being written as a template and read back, and that a
 * template that does not fit is refused as a whole. A CConfigManager's settings go through
 * KepWriteTemplate into an archive, from there as bytes through a CMemoryFile into a fresh
 * archive, and through KepApplyTemplate back into the store. Both tests change the store after the
 * template is written, so the values found at the end tell whether the template was applied.
 */
#include "app/product/ConfigManager.h"
#include "framework/foundation/KepArchive.h"
#include "framework/reports/KepPrintTemplate.h"
#include "framework/settings/KepPageSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "platform/shell/MemoryFile.h"

#include <gtest/gtest.h>

namespace {

// The order counts: a case below swaps Page and Format and is refused for it.
const std::vector<KepTemplateGroup> kChordSheet {{251, "Frame"}, {253, "Format"}, {252, "Page"}};

// The archive as read back from its file bytes, with one value of one section replaced.
void Reread(const std::string& bytes, CKepArchive& archive)
{
    CMemoryFile file(bytes);
    ASSERT_EQ(archive.Read(file, 0), 0);
}

// Rebuilds the archive section by section and returns its file bytes; the source stays as it is,
// so one good template serves many cases. A section name that is not found gives a plain copy.
std::string Edited(const CKepArchive& source, const std::string& section, const std::string& key,
                   const std::string& value)
{
    CKepArchive archive("Header");
    archive.SetHeader(source.GetType(), source.GetSubtype(), source.GetVersion(), source.GetCreator(), "", 0);
    for (int i = 0; i < source.GetSectionCount(); ++i) {
        KepStringMap map = source.GetSectionMap(i);
        if (source.GetSectionName(i) == section)
            map[key] = value;
        archive.AddSection(source.GetSectionName(i), map);
    }
    CMemoryFile file;
    archive.Write(file);
    return file.Bytes();
}

} // namespace

TEST(PrintTemplateTest, ASavedTemplateLoadsBackTheSameSettings)
{
    CConfigManager store;
    CKepPageSettings& page = *store.GetPageSettings(5);
    CRynFrameSettings& frame = *store.GetFrameSettings();
    page.marginLeft = 33;
    page.landscape = true;
    frame.lineQuarters = 24;
    CKepArchive saved("Header");
    ASSERT_TRUE(KepWriteTemplate(saved, 5, kChordSheet, store, 12441, "test"));
    CMemoryFile file;
    ASSERT_TRUE(saved.Write(file));

    // None of these equal the saved 33, true and 24, so finding those again shows that they came
    // from the template.
    page.marginLeft = 44;
    page.landscape = false;
    frame.lineQuarters = 0;
    CKepArchive loaded("Header");
    Reread(file.Bytes(), loaded);
    ASSERT_TRUE(KepApplyTemplate(loaded, 5, kChordSheet, store));
    EXPECT_EQ(store.GetPageSettings(5)->marginLeft, 33);
    EXPECT_TRUE(store.GetPageSettings(5)->landscape);
    EXPECT_EQ(store.GetFrameSettings()->lineQuarters, 24);
    EXPECT_FALSE(KepWriteTemplate(saved, 9, {}, store, 12441, "test"));
}

TEST(PrintTemplateTest, ADamagedTemplateChangesNothing)
{
    CConfigManager store;
    CKepArchive saved("Header");
    store.GetFrameSettings()->lineQuarters = 8;
    ASSERT_TRUE(KepWriteTemplate(saved, 5, kChordSheet, store, 12441, "test"));
    // The template holds 8 and the store now 16, so a frame section taken by mistake would show at
    // once.
    store.GetFrameSettings()->lineQuarters = 16;
    store.GetPageSettings(5)->marginLeft = 20;

    // The first two cases carry a bad margin. The other three carry 30, and differ from the
    // written template in the report type or the list of groups they are applied with.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t type;
        std::vector<KepTemplateGroup> groups;
    } cases[] = {
        {"margin out of range", Edited(saved, "Page", "MarginL", "500"), 5, kChordSheet},
        {"margin not a number", Edited(saved, "Page", "MarginL", "2x"), 5, kChordSheet},
        {"template of another report", Edited(saved, "Page", "MarginL", "30"), 6,
         {{261, "Brief"}, {263, "Format"}, {262, "Page"}}},
        {"sections in another order", Edited(saved, "Page", "MarginL", "30"), 5,
         {{251, "Frame"}, {252, "Page"}, {253, "Format"}}},
        {"a section missing", Edited(saved, "Page", "MarginL", "30"), 5, {{251, "Frame"}, {253, "Format"}}},
    };
    for (const Case& c : cases) {
        CKepArchive archive("Header");
        Reread(c.bytes, archive);
        EXPECT_FALSE(KepApplyTemplate(archive, c.type, c.groups, store)) << c.what;
        // The frame section came first and was good: it is not taken either.
        EXPECT_EQ(store.GetFrameSettings()->lineQuarters, 16) << c.what;
        EXPECT_EQ(store.GetPageSettings(5)->marginLeft, 20) << c.what;
    }
}
