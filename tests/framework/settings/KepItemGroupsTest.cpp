/*
 * Tests the general, hidden, display, layout and format settings groups against the registered
 * framework tables. Objects are given a variant with Init before their items are used, and some
 * are then written to or read from a string map. Checks expected to fail run while an
 * AssertCapture is alive, which collects the faults for counting and for reading their numbers.
 */
#include "FrameworkGroupTables.h"

#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepGeneralSettings.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class KepItemGroupsTest : public ::testing::Test {
protected:
    // The item definitions and orders live in class-level registries, so they have to be
    // registered before a test creates a group.
    void SetUp() override { RegisterFrameworkGroupTables(); }
};

// A general group whose folders are two string items, as the product's are.
class CFolderGeneralSettings : public CKepGeneralSettings {
    KEP_SETTINGS_CLASS(CFolderGeneralSettings)
public:
    KepFolderItems GetFolderItems() const override
    {
        // Static because folders.ids refers to this array after the function has returned. Item
        // 201 serves the reset test and item 102 the comparison test.
        static constexpr uint16_t kIds[] = { 201, 102 };
        KepFolderItems folders;
        folders.folderCount = 2;
        folders.userFolderCount = 1;
        folders.names = "Songs|Help";
        folders.ids = kIds;
        return folders;
    }
};

} // namespace

TEST_F(KepItemGroupsTest, GeneralResetKeepsFoldersAndRestoresItems)
{
    CFolderGeneralSettings general;
    general.Init(0, 0);
    general.SetItem(108, 3);
    // Item 201 is listed by GetFolderItems, which is why its text outlives the reset while item
    // 108 goes back to 1.
    general.SetString(201, "/home/u/Songs");
    general.ResetDefaults();
    EXPECT_EQ(general.GetItem(108), 1);
    EXPECT_EQ(general.GetString(201), "/home/u/Songs");
    EXPECT_EQ(general.GetItem(105), 1);
    EXPECT_EQ(general.GetQuestionText(103), 6294u);
    EXPECT_EQ(general.GetQuestionText(110), 18457u);
    EXPECT_EQ(general.GetQuestionText(105), 0u);
}

TEST_F(KepItemGroupsTest, GeneralComparesDisplayItemsAndFoldersCaseSensitively)
{
    CFolderGeneralSettings a;
    a.Init(0, 0);
    CFolderGeneralSettings b;
    b.Init(0, 0);
    a.SetString(102, "/opt/Help");
    // Differs from the other path in one letter's case, which must count as a different folder.
    b.SetString(102, "/opt/help");
    EXPECT_TRUE(a.FoldersDiffer(b));
    b.SetString(102, "/opt/Help");
    EXPECT_FALSE(a.FoldersDiffer(b));
    EXPECT_FALSE(a.DisplayItemsDiffer(b));
    // Items start equal after Init, so this one change is what makes the display items differ.
    b.SetItem(109, 0);
    EXPECT_TRUE(a.DisplayItemsDiffer(b));
    EXPECT_FALSE(a.DisplayItemsDiffer(a));
}

TEST_F(KepItemGroupsTest, HiddenReportTextsAreStringItemsAboveOneHundred)
{
    CKepHiddenSettings hidden;
    hidden.Init(0, 0);
    hidden.SetReportText(3, "Lead Sheet");
    EXPECT_EQ(hidden.GetReportText(3), "Lead Sheet");
    KepStringMap map;
    hidden.WriteToMap(map);
    // The key is 100 plus the report kind, 100 + 3, and the value is the text's bytes in hex: 4C
    // is L, 65 is e.
    EXPECT_EQ(map.at("Str103"), "4C656164205368656574");
    EXPECT_EQ(map.at("Item0"), "0");
    EXPECT_EQ(map.at("Item111"), "0");

    CKepHiddenSettings read;
    read.Init(0, 0);
    // Item0 is written as 0, and a map holding 1 there is refused.
    map["Item0"] = "1";
    EXPECT_FALSE(read.ReadFromMap(map));
    map["Item0"] = "0";
    // The lowest 32-bit value has to survive the text scan without overflow.
    map["Item110"] = "-2147483648";
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.GetItem(110), INT32_MIN);

    // Declared only here, so the count covers just the two calls below, one fault each.
    AssertCapture faults;
    hidden.SetReportText(0, "x");
    hidden.SetReportText(33, "x");
    EXPECT_EQ(faults.Count(), 2u);
}

TEST_F(KepItemGroupsTest, RegistrationChecksRecordsAndRefusesASecondOrder)
{
    AssertCapture faults;
    // The default 2 lies above the maximum 1, so the record is refused and item 150 stays unknown.
    const KepItemDef bad = { 150, 0, 1, 2, nullptr, 0 };
    CKepGeneralSettings::RegisterItemDefs(1, &bad);
    EXPECT_EQ(CKepGeneralSettings::Registry().FindDef(150), nullptr);
    const uint16_t again[] = { 101 };
    // The tables already gave an order; this one adds the second fault and leaves the count at 10.
    CKepGeneralSettings::RegisterItemOrder(1, again);
    EXPECT_EQ(faults.Count(), 2u);
    EXPECT_EQ(CKepGeneralSettings::Registry().GetCount(), 10);
}

// A fault report names the check that failed; the settings groups' checks must not carry the
// numbers of other checks of the program (the degree table's 1111, the controller pair's 1653,
// the segment editor's tool list 1641, the section's bar span 1642), nor a file's number
// (1110, the value combo box).
TEST_F(KepItemGroupsTest, SettingsChecksReportNumbersOfTheirOwn)
{
    // Takes the digits between the first character and the '@': in "A1641@f" the '@' is at 5, so
    // substr(1, 4) gives 1641.
    const auto checkOf = [](const std::string& fault) { return std::stoi(fault.substr(1, fault.find('@') - 1)); };
    CKepHiddenSettings hidden;
    hidden.Init(0, 0);
    CKepDisplaySettings display;
    display.Init(0, 0);
    CKepLayoutSettings layout;
    layout.Init(0, 0);
    CKepFormatSettings format;
    format.Init(1, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        { "report text of kind 0", [&] { hidden.SetReportText(0, "x"); } },
        { "report text of kind 33", [&] { (void)hidden.GetReportText(33); } },
        { "display copied from the layout", [&] { display.CopyFrom(layout, false); } },
        { "font of an element the format lacks", [&] { (void)format.GetFont(999); } },
    };
    for (const auto& [name, fail] : failures) {
        // A fresh capture for each case keeps one case's fault out of the next one's count.
        AssertCapture faults;
        fail();
        // Must stop the test on failure, since front() below needs at least one fault.
        ASSERT_EQ(faults.Count(), 1u) << name;
        const int check = checkOf(faults.Faults().front());
        for (const int other : { 1110, 1111, 1641, 1642, 1653 })
            EXPECT_NE(check, other) << name;
    }
}
