/*
 * Exercises the base class for numbered integer and string items through small subclasses backed
 * by a local definition table. A subclass answers which ids exist, in what order and with which
 * definition; the base class does the storing, reading, writing, copying and comparing. Most tests
 * create an initialised sample, change it or read a map into it, and check the items afterwards.
 * The last ones cover cloning through the class record, internal faults and the validity check for
 * definitions.
 */
#include "framework/settings/KepItemSettings.h"

#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// The list of allowed values ends at kKepItemNone rather than carrying a length, so the marker
// must stay last.
constexpr int32_t kEvenOnly[] = { 0, 2, 4, kKepItemNone };

// Each record starts with id, minimum, maximum and default. Item 104 also has a list of allowed
// values, so 3 is inside its range of 0 to 4 and still not allowed.
const KepItemDef kDefs[] = {
    { 101, 0, 3, 1, nullptr, 0 },
    { 102, -5, 5, 0, nullptr, 0 },
    { 103, 0, 1, 0, nullptr, 0 },
    { 104, 0, 4, 2, kEvenOnly, 0 },
    { 105, 0, 9, 9, nullptr, 0 },
};
// Reading follows this order, which the test of a failed read depends on.
constexpr uint16_t kOrder[] = { 101, 102, 103, 104, 105 };

const KepItemDef* FindDef(uint16_t id)
{
    const auto* def = std::find_if(std::begin(kDefs), std::end(kDefs), [id](const KepItemDef& d) { return d.id == id; });
    return def == std::end(kDefs) ? nullptr : def;
}

class CSampleItemSettings : public CKepItemSettings {
    KEP_SETTINGS_CLASS(CSampleItemSettings)
public:
    const KepItemDef* GetItemDef(uint16_t id) const override { return FindDef(id); }
    bool IsItem(uint16_t id) const override { return std::find(std::begin(kOrder), std::end(kOrder), id) != std::end(kOrder); }
    int GetItemCount() const override { return int(std::size(kOrder)); }
    // Positions outside the list give 0, which is not the id of a listed item.
    uint16_t GetItemIdAt(int position) const override { return position >= 0 && position < GetItemCount() ? kOrder[position] : 0; }
};

// Lists item 106, which has no definition.
class CBrokenItemSettings : public CKepItemSettings {
    KEP_SETTINGS_CLASS(CBrokenItemSettings)
public:
    const KepItemDef* GetItemDef(uint16_t id) const override { return FindDef(id); }
    // Lists 106 while FindDef returns null for it, so the base class meets an item without a
    // definition.
    bool IsItem(uint16_t id) const override { return id == 101 || id == 106; }
    int GetItemCount() const override { return 2; }
    uint16_t GetItemIdAt(int position) const override { return position == 0 ? 101 : position == 1 ? 106 : 0; }
};

// A settings class that is not an item group, used as the wrong source for CopyFrom.
class COtherSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(COtherSettings)
public:
    void WriteToMap(KepStringMap& map) const override { map.clear(); }
    bool ReadFromMap(const KepStringMap&) override { return true; }
    void ResetDefaults() override {}
};

// Init comes before any use; tests that expect untouched items to hold their defaults rely on it.
std::unique_ptr<CSampleItemSettings> MakeSample()
{
    auto settings = std::make_unique<CSampleItemSettings>();
    settings->Init(0, 0);
    return settings;
}

} // namespace

TEST(KepItemSettings, EmptyMapGivesEveryListedDefault)
{
    auto settings = MakeSample();
    settings->SetItem(101, 3);
    settings->SetString(7, "x");
    // Reading starts from the defaults, so an empty map also clears the earlier item 101 and
    // string 7.
    ASSERT_TRUE(settings->ReadFromMap({}));
    EXPECT_EQ(settings->GetItem(101), 1);
    EXPECT_EQ(settings->GetItem(104), 2);
    EXPECT_EQ(settings->GetItem(105), 9);
    EXPECT_TRUE(settings->Strings().empty());
}

TEST(KepItemSettings, ReadsItemTextsAsTheDecimalScanDoes)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Item 103 has the range 0 to 1. Leading blanks and trailing characters are accepted, but a
    // text without digits fails, as does a number outside the range.
    const Case cases[] = {
        { "1", true, 1 },
        { "1x", true, 1 },
        { "  1", true, 1 },
        { "7", false, 0 },
        { "-1", false, 0 },
        { "x", false, 0 },
        { "", false, 0 },
        // Longer than 32 bits: refused by the range check, not wrapped to 1.
        { "4294967297", false, 0 },
    };
    for (const Case& c : cases) {
        auto settings = MakeSample();
        const bool ok = settings->ReadFromMap({ { "Item103", c.text } });
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(settings->GetItem(103), c.value) << c.text;
        }
    }
}

TEST(KepItemSettings, FailedReadKeepsItemsReadBeforeAndDefaultsAfter)
{
    auto settings = MakeSample();
    // Item 102 allows -5 to 5, so 9 stops the read there. Item 101 was already read and keeps 3;
    // item 105 comes later in the order, so its 4 is not read and it holds its default 9.
    EXPECT_FALSE(settings->ReadFromMap({ { "Item101", "3" }, { "Item102", "9" }, { "Item105", "4" } }));
    EXPECT_EQ(settings->GetItem(101), 3);
    EXPECT_EQ(settings->GetItem(102), 0);
    EXPECT_EQ(settings->GetItem(105), 9);
}

TEST(KepItemSettings, ValueNotAllowedTakesTheDefaultAndReadingGoesOn)
{
    auto settings = MakeSample();
    // Unlike a value out of range, a listed-values miss does not fail the read: 104 falls back to
    // 2. Keys are case sensitive, so "item105" does not replace the 4 with 5.
    ASSERT_TRUE(settings->ReadFromMap({ { "Item104", "3" }, { "Item105", "4" }, { "item105", "5" } }));
    EXPECT_EQ(settings->GetItem(104), 2);
    EXPECT_EQ(settings->GetItem(105), 4);
}

TEST(KepItemSettings, StringKeysDecodeTheirHexForm)
{
    auto settings = MakeSample();
    // None of these texts fails the read. An odd digit count or non-hex characters leave the
    // string empty, and ids are cut to 16 bits: 65537 becomes 1 and -1 becomes 65535.
    ASSERT_TRUE(settings->ReadFromMap({ { "Str5", "41" }, { "Strx", "42" }, { "Str6", "4" }, { "Str7", "ZZ" },
        { "Str65537", "43" }, { "Str-1", "44" } }));
    EXPECT_EQ(settings->GetString(5), "A");
    EXPECT_EQ(settings->GetString(6), "");
    EXPECT_EQ(settings->GetString(7), "");
    EXPECT_EQ(settings->GetString(1), "C"); // low 16 bits of the id
    EXPECT_EQ(settings->GetString(65535), "D");
}

TEST(KepItemSettings, SetItemTakesOnlyListedIdsAndResetsOutOfRangeValues)
{
    auto settings = MakeSample();
    // Above the maximum 3, so the item takes its default 1 rather than being limited to 3.
    settings->SetItem(101, 5);
    EXPECT_EQ(settings->GetItem(101), 1);
    settings->SetItem(101, 3);
    EXPECT_EQ(settings->GetItem(101), 3);
    settings->SetItem(999, 1);
    EXPECT_EQ(settings->Items().count(999), 0u);
    settings->SetItem(104, 3); // in range, not allowed: setting does not check the list
    EXPECT_EQ(settings->GetItem(104), 3);
}

TEST(KepItemSettings, WriteAndReadBackGiveEqualValues)
{
    auto settings = MakeSample();
    settings->SetItem(102, -5);
    settings->SetItem(105, 0);
    // The explicit length 5 keeps the zero byte inside the string. The '|' also ends the \xE9
    // escape, which would otherwise take the 'b' as another hex digit.
    settings->SetString(3, std::string("a\0\xE9|b", 5));
    settings->SetString(200, "Templates");
    KepStringMap map;
    settings->WriteToMap(map);
    EXPECT_EQ(map.at("Item101"), "1");
    EXPECT_EQ(map.at("Item102"), "-5");
    EXPECT_EQ(map.at("Str200"), "54656D706C61746573");
    auto copy = MakeSample();
    ASSERT_TRUE(copy->ReadFromMap(map));
    EXPECT_EQ(copy->Items(), settings->Items());
    EXPECT_EQ(copy->Strings(), settings->Strings());
}

TEST(KepItemSettings, EmptyTextRemovesTheStringItem)
{
    auto settings = MakeSample();
    settings->SetString(5, "abc");
    settings->SetString(5, "");
    KepStringMap map;
    settings->WriteToMap(map);
    // Setting an empty text erases the entry, so no key is written for it.
    EXPECT_EQ(map.count("Str5"), 0u);
    EXPECT_FALSE(settings->HasString(5));
}

TEST(KepItemSettings, CopyKeepsTheTargetVariantUnlessAsked)
{
    CSampleItemSettings source;
    source.Init(7, 2);
    source.SetItem(101, 2);
    source.SetString(9, "n");
    CSampleItemSettings target;
    target.Init(5, 0);
    // With false the items and strings are copied, but the target keeps its variant 5; with true
    // it also takes variant 7 and qualifier 2.
    target.CopyFrom(source, false);
    EXPECT_EQ(target.GetVariant(), 5);
    EXPECT_EQ(target.GetItem(101), 2);
    EXPECT_EQ(target.GetString(9), "n");
    EXPECT_FALSE(target.IsSameVariant(source));
    target.CopyFrom(source, true);
    EXPECT_EQ(target.GetVariant(), 7);
    EXPECT_EQ(target.GetQualifier(), 2);
    EXPECT_TRUE(target.IsSameVariant(source));

    // The count limits how many ids are compared. After item 101 becomes 0 against the source's 2,
    // a count of 2 finds the difference and a count of 0 looks at nothing.
    const uint16_t ids[] = { 102, 101 };
    EXPECT_FALSE(target.AnyItemDiffers(2, ids, source));
    target.SetItem(101, 0);
    EXPECT_TRUE(target.AnyItemDiffers(2, ids, source));
    EXPECT_FALSE(target.AnyItemDiffers(0, ids, source));
}

TEST(KepItemSettings, ClassRecordMakesFreshObjectsAndCopies)
{
    CSampleItemSettings source;
    source.Init(6, 0);
    source.SetItem(105, 3);
    const std::unique_ptr<CKepSettings> copy = source.CreateCopy();
    // Must hold before the static_cast below, which does no check of its own.
    ASSERT_TRUE(copy->IsSameClass(source));
    EXPECT_EQ(copy->GetVariant(), 6);
    EXPECT_EQ(static_cast<CKepItemSettings&>(*copy).GetItem(105), 3);
    EXPECT_STREQ(CSampleItemSettings::ThisClass().name, "CSampleItemSettings");
}

TEST(KepItemSettings, WrongClassesAndMissingDefinitionsAreInternalFaults)
{
    // Has to exist before the failing calls. The count is taken once for the whole body: the copy
    // from a foreign class, the unknown id 999 and the listed item 106 without a definition make
    // three.
    AssertCapture faults;
    auto settings = MakeSample();
    COtherSettings other;
    settings->CopyFrom(other, true);
    EXPECT_EQ(settings->GetItem(999), 0);
    CBrokenItemSettings broken;
    broken.Init(0, 0);
    broken.SetItem(106, 1);
    EXPECT_EQ(faults.Count(), 3u);
}

TEST(KepItemSettings, DefinitionChecks)
{
    // The default 1 is in this list, but 9 lies outside the range 0 to 3, which alone makes the
    // last definition below invalid.
    constexpr int32_t kOutside[] = { 1, 9, kKepItemNone };
    // A default equal to the maximum is still valid; one above it, or a minimum above the maximum,
    // is not.
    EXPECT_TRUE(KepItemDefIsValid({ 1, 0, 3, 3, nullptr, 0 }));
    EXPECT_FALSE(KepItemDefIsValid({ 1, 0, 3, 4, nullptr, 0 }));
    EXPECT_FALSE(KepItemDefIsValid({ 1, 3, 0, 0, nullptr, 0 }));
    EXPECT_FALSE(KepItemDefIsValid({ 1, 0, 3, 1, kOutside, 0 }));
}
