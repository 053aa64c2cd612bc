/*
 * Checks the table of settings groups and the settings classes it creates. Objects are made from
 * the table's records, written to string maps, read back and compared with the defaults listed in
 * kExpected. Other tests query the element and item tables, which static members share between
 * objects, and draw samples on a recording device context. The last two tests run CConfigManager
 * on registry files in a temporary folder, so the redirection has to come before the first manager
 * and has to be undone before the folder goes.
 */
#include "app/product/ConfigManager.h"
#include "app/product/DisplaySettings.h"
#include "app/product/FormatSettings.h"
#include "app/product/GeneralSettings.h"
#include "app/product/HiddenSettings.h"
#include "app/product/LayoutSettings.h"
#include "app/product/PageSettings.h"
#include "app/product/SegmentSettings.h"
#include "app/product/StaffSettings.h"
#include "app/product/TitleSettings.h"
#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "framework/drawing/KepDrawing.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/registry/RegKey.h"
#include "platform/resources/KepResources.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Builds the object as the table describes it: the class creates it, then Init applies the variant
// and qualifier of the record. Two calls with the same record give separate objects that start
// from the same defaults, and the caller owns each one.
std::unique_ptr<CKepSettings> Make(const KepGroupRecord& record)
{
    auto settings = record.settingsClass->create();
    settings->Init(record.variant, record.qualifier);
    return settings;
}

// What the defaults of each group hold: how many values it writes and some of them.
struct Expected {
    uint16_t id;
    // The total number of entries the group writes, not only those named in values. A setting that
    // is added to or dropped from a group changes this number even when no listed value moves.
    size_t keys;
    KepStringMap values;
};

// One row per group id, in the text form the settings write to their map. A group without a row is
// still written and read back by the test below, but its defaults are not compared. A row with 0
// keys demands that the group writes nothing at all.
const Expected kExpected[] = {
    { 103, 33, { { "Item105", "1" }, { "Item108", "1" }, { "Item202", "4256" }, { "Item211", "20" }, { "Item216", "1" },
                   { "Item237", "1" }, { "Str216", "2864656661756C7429" } } },
    { 101, 59, { { "Item106", "Verdana\t1\t0\t0\t800000\t0" }, { "Item222", "\t0\t0\t0\tC0C0C0\t0" },
                   { "Item402", "Tahoma\t0\t0\t0\t0\t0" }, { "Item404", "\t0\t0\t0\t9090\t0" } } },
    { 203, 15, { { "MidiOut", "" }, { "Period", "0" }, { "DispFreq", "1" }, { "ChanMetro", "80" }, { "ChanThru", "80" } } },
    { 204, 11, { { "Item105", "53\t73\t0\t0\t48\t0" }, { "GlobalReverb", "28" }, { "ChordStyle", "0" } } },
    { 104, 25, { { "Item0", "0" }, { "Item201", "1200" }, { "Item202", "1028" }, { "Item213", "2" } } },
    { 205, 0, {} },
    { 102, 16, { { "Item20100", "40000" }, { "Item20102", "14" }, { "Item20301", "10000" }, { "Item10101", "46" } } },
    { 206, 0, {} },
    { 207, 15, { { "KeyLeft", "24" }, { "Dkm", "2" } } },
    { 208, 3, { { "StorePwd", "1" }, { "Lem", "" } } },
    { 154, 9, { { "Color", "1" }, { "Item108", "56657264616E61,0,0,0,0,0,FFFFFF" } } },
    { 153, 12, { { "FooterL", "65" }, { "FooterC", "0" }, { "FooterR", "66" }, { "MarginB", "10" } } },
    { 152, 16, { { "ShowItem1", "0" }, { "TocRows", "40" }, { "Contents", "1" } } },
    { 151, 3, { { "TutorialBreak", "1" } } },
    { 263, 8, { { "Item209", "56657264616E61,1,0,0,0,0,FFFFFF" } } },
    { 262, 12, { { "FooterC", "C9" } } },
    { 261, 13, { { "SizeLine", "0" }, { "BeatChar", "2F" }, { "Chord", "0" }, { "JoinHyphen", "1" } } },
    { 253, 11, { { "Item204", "56657264616E61,1,0,0,0,FF0000,FFFFFF" } } },
    { 252, 12, { { "FooterL", "65" }, { "FooterC", "C9" } } },
    { 251, 10, { { "LineQtn", "0" }, { "SectDiv", "2" }, { "FitChord", "3" }, { "TimeSig", "1" } } },
    { 273, 26, { { "Item413", ",0,0,0,0,8000,FFFFFF" } } },
    { 272, 12, {} },
};

} // namespace

// The number of groups, the uniqueness of their ids and a few fixed positions are pinned here, so
// adding a group or changing the order of the table means changing this test too.
TEST(ProductGroups, TableHasTwentyFiveGroupsInFourScopes)
{
    int count = 0;
    const KepGroupRecord* table = CConfigManager::GetGroupTable(count);
    ASSERT_EQ(count, 25);
    std::set<uint16_t> ids;
    for (int index = 0; index < count; ++index) {
        // A set drops duplicates, so 25 rows together with 25 distinct ids prove that no two
        // groups share an id.
        ids.insert(table[index].id);
        // A scope of 0 would mean that the group belongs to none.
        EXPECT_NE(CConfigManager::ScopeOfGroup(table[index].id), 0u) << table[index].id;
    }
    EXPECT_EQ(ids.size(), 25u);
    EXPECT_EQ(table[0].id, 103);
    EXPECT_STREQ(table[24].subKey3, "Staff");
    EXPECT_EQ(CConfigManager::ScopeOfGroup(208), 105u);
    EXPECT_EQ(CConfigManager::ScopeOfGroup(102), 102u);
}

// Writes a fresh object to a map, reads the map into a second fresh object and writes that one
// again; both maps must be equal. The first map comes from untouched defaults, which is why it can
// also be held against kExpected.
TEST(ProductGroups, EveryGroupWritesReadsBackEqualAndHoldsItsDefaults)
{
    // It has to exist before the first settings object is made, because faults raised while the
    // objects are built and written count as well.
    AssertCapture faults; // every listed item and element has its definition
    int count = 0;
    const KepGroupRecord* table = CConfigManager::GetGroupTable(count);
    for (int index = 0; index < count; ++index) {
        const KepGroupRecord& record = table[index];
        // Names the group id in a failure message, since all groups run through the same lines.
        SCOPED_TRACE(record.id);
        auto written = Make(record);
        KepStringMap map;
        written->WriteToMap(map);
        auto read = Make(record);
        // A group that cannot be read ends the whole test here, as the comparison after it would
        // say nothing.
        ASSERT_TRUE(read->ReadFromMap(map));
        KepStringMap again;
        read->WriteToMap(again);
        EXPECT_EQ(again, map);

        for (const Expected& expected : kExpected) {
            if (expected.id != record.id)
                continue;
            EXPECT_EQ(map.size(), expected.keys);
            for (const auto& [key, value] : expected.values) {
                // The key has to be there before its value is read: at() throws on a missing key,
                // which would hide which one it was.
                ASSERT_EQ(map.count(key), 1u) << key;
                EXPECT_EQ(map.at(key), value) << key;
            }
        }
    }
    // The message is evaluated only when the check fails, and then the list has at least one
    // entry, so front() is valid.
    EXPECT_TRUE(faults.Empty()) << faults.Faults().front();
}

TEST(ProductGroups, ProductTablesAnswerAsTheyShould)
{
    // The arguments of Init decide which elements an object holds. With variant 7 it has 101, 228
    // and 407, while 400 and 203 give a null pointer, so callers have to test the result of
    // GetElement.
    CFormatSettings staff;
    staff.Init(7, 0);
    EXPECT_NE(staff.GetElement(101), nullptr);
    EXPECT_NE(staff.GetElement(228), nullptr);
    EXPECT_NE(staff.GetElement(407), nullptr);
    EXPECT_EQ(staff.GetElement(400), nullptr);
    EXPECT_EQ(staff.GetElement(203), nullptr);
    std::vector<uint16_t> a, b;
    // Four track ids go in and three element ids come out: 0x0007 adds none. Element 400 is among
    // the results although GetElement(400) is null for this object, so an id from this list is no
    // proof that the object holds the element.
    staff.GetTrackElementIds({ 0x0600, 0x0400, 0x0500, 0x0007 }, a, b);
    EXPECT_EQ(a, (std::vector<uint16_t> { 400, 401, 406 }));
    EXPECT_EQ(b, a);

    CDisplaySettings display;
    display.Init(0, 0);
    // The element table belongs to the class and not to the object, so the count must stay at 59
    // however many objects are made.
    EXPECT_EQ(CKepDisplaySettings::GetElementCount(), 59);
    CDisplaySettings second; // a second object registers nothing again
    EXPECT_EQ(CKepDisplaySettings::GetElementCount(), 59);
    EXPECT_EQ(CKepDisplaySettings::GetElementSample(410), "Drums");
    EXPECT_EQ(CKepDisplaySettings::GetElementName(243), "Track Backgrounds");

    CStaffSettings song;
    song.Init(1, 0);
    EXPECT_EQ(song.GetItemCount(), 9);
    CStaffSettings sheet;
    sheet.Init(0, 0);
    // The next lines index into the items, so a wrong count has to stop the test here.
    ASSERT_EQ(sheet.GetItemCount(), 8);
    EXPECT_EQ(sheet.GetItem(0).controlFlags, 7);
    // A track that the sheet does not list gives KEP_NONE instead of an index, and that value must
    // not be passed on to GetItem.
    EXPECT_EQ(sheet.FindItem(0x0500), KEP_NONE);
    // Being listed and being active are separate: 0x0200 has an item in the sheet but is switched
    // off, while 0x0600 is switched on.
    EXPECT_FALSE(sheet.GetItem(sheet.FindItem(0x0200)).active);
    EXPECT_TRUE(sheet.GetItem(sheet.FindItem(0x0600)).active);
    // Both read as a lead sheet: the control line, the chord symbols right over the melody, the
    // words under it; a chord written with its bass shows it.
    for (const CStaffSettings* defaults : {&song, &sheet}) {
        std::vector<uint16_t> top;
        for (int i = 0; i < 4; ++i)
            top.push_back(defaults->GetItem(i).trackId);
        EXPECT_EQ(top, (std::vector<uint16_t> {0x0000, 0x0100, 0x0400, 0x0600}));
        EXPECT_EQ(defaults->GetItem(defaults->FindItem(0x0100)).slash, 1);
    }

    CTitleSettings title;
    title.Init(1, 0);
    EXPECT_EQ(title.GetTitle(), "Harmonova");
    // One of the two labels is absent, and it is reported as a null pointer and not as an empty
    // string.
    EXPECT_EQ(title.GetShowItemLabel(true), nullptr);
    EXPECT_STREQ(title.GetShowItemLabel(false), "Subtitle");

    CGeneralSettings general;
    general.Init(0, 0);
    EXPECT_EQ(general.GetFolderItems().folderCount, 8);
    EXPECT_EQ(general.GetString(216), "(default)");

    CSegmentSettings segment;
    segment.Init(0, 0);
    // Only some tracks have tool defaults. The melody track 0x0400 gives a kernel, the chord track
    // 0x0100 gives null, so the pointer is checked before it is used.
    const CKepEventKernel* melody = segment.GetToolDefaults(0x0400);
    ASSERT_NE(melody, nullptr);
    EXPECT_EQ(melody->GetType(), 0x300C0000u);
    EXPECT_EQ(segment.GetToolDefaults(0x0100), nullptr);
    EXPECT_EQ(segment.GetView(0x0100).size, 170);
}

// Compares a selection of samples with literal texts first, then checks the names and samples of
// all display elements against the string table by position.
TEST(ProductGroups, EveryElementShowsItsOwnSampleText)
{
    // The object is not used again in this test. It is made so that the element table is
    // registered before the static members below are asked.
    CFormatSettings format;
    ASSERT_EQ(CKepFormatSettings::GetElementCount(), 50);
    const std::vector<std::pair<uint16_t, const char*>> printSamples = { { 101, "Footer" }, { 105, "" },
        { 108, "...12" }, { 201, "" }, { 202, "12" }, { 209, "Chorus" }, { 212, "Em7" }, { 214, "C Major" },
        { 222, "Chorus" }, { 223, "" }, { 225, "" }, { 226, "Title" }, { 227, "Credits" }, { 228, "" },
        { 400, "Lyrics" }, { 401, "Melody" }, { 404, "Chord/Rhythm" }, { 406, "Drums" }, { 407, "Lyrics" },
        { 410, "Scale" }, { 413, "Drums" } };
    for (const auto& [id, sample] : printSamples)
        EXPECT_EQ(CKepFormatSettings::GetElementSample(id), sample) << "print element " << id;

    // Made for the same reason as the format object above: the static calls need a registered
    // table.
    CDisplaySettings display;
    ASSERT_EQ(CKepDisplaySettings::GetElementCount(), 59);
    const std::vector<std::pair<uint16_t, const char*>> displaySamples = { { 101, "Text" }, { 227, "Untitled" },
        { 205, "Music By" }, { 229, "Data" }, { 237, "C Major" }, { 240, "" }, { 241, "Track" }, { 242, "" },
        { 243, "" } };
    for (const auto& [id, sample] : displaySamples)
        EXPECT_EQ(CKepDisplaySettings::GetElementSample(id), sample) << "display element " << id;

    // Names and samples come from the string table, so a translated table words the pages too.
    for (int at = 0; at < CKepDisplaySettings::GetElementCount(); ++at) {
        // The position in the element table is also the field number in strings 26624 (names) and
        // 26625 (samples). An element inserted in the middle needs a new field at the same place
        // in both strings, or the elements after it take their neighbour's text.
        const uint16_t id = CKepDisplaySettings::GetElementIdAt(at);
        EXPECT_EQ(CKepDisplaySettings::GetElementName(id), VrxListField(KepLoadString(26624), at)) << id;
        EXPECT_EQ(CKepDisplaySettings::GetElementSample(id), VrxListField(KepLoadString(26625), at)) << id;
    }
    CLayoutSettings layout;
    ASSERT_EQ(CKepLayoutSettings::GetItemCount(), 16);
    for (int at = 0; at < CKepLayoutSettings::GetItemCount(); ++at) {
        const uint16_t id = CKepLayoutSettings::GetItemIdAt(at);
        // Layout items follow the same rule with string 26649: the item at position 3 takes field
        // 3.
        EXPECT_EQ(CKepLayoutSettings::GetItemName(id), VrxListField(KepLoadString(26649), at)) << id;
    }
}

// The print format page previews the part elements too, each with its sample text in its colour.
TEST(ProductGroups, PartElementsDrawTheirSamples)
{
    // The staff sheet's format group holds part elements.
    int count = 0;
    // Looks for the first format group that holds element 413 instead of naming its variant, so
    // the test does not depend on the order of the table.
    const KepGroupRecord* table = CConfigManager::GetGroupTable(count);
    std::unique_ptr<CKepSettings> settings;
    for (int index = 0; index < count && settings == nullptr; ++index) {
        // Classes are compared by the address of their class record. Only a match may go on to the
        // cast below, because a dynamic_cast to a reference throws when the type is wrong.
        if (table[index].settingsClass != &CFormatSettings::ThisClass())
            continue;
        auto candidate = Make(table[index]);
        if (dynamic_cast<CFormatSettings&>(*candidate).GetElement(413) != nullptr)
            settings = std::move(candidate);
    }
    ASSERT_NE(settings, nullptr);
    const auto& format = dynamic_cast<const CFormatSettings&>(*settings);
    const std::vector<std::pair<uint16_t, const char*>> parts = { { 407, "Lyrics" }, { 408, "Melody" },
        { 411, "Chord/Rhythm" }, { 413, "Drums" } };
    for (const auto& [id, sample] : parts) {
        // Each element gets a fresh recorder, so that the count of text calls below covers this
        // one sample only.
        KepRecordingDC dc(200, 60);
        ASSERT_TRUE(format.DrawSample(dc, KepRect { 0, 0, 200, 60 }, id)) << id;
        const auto texts = dc.CallsOf("TextOut");
        // The first entry is read next, so an empty list has to stop the test.
        ASSERT_EQ(texts.size(), 1u) << id;
        EXPECT_EQ(texts[0].text, sample);
        EXPECT_EQ(texts[0].textColor, format.GetColor(id, true)) << id;
        // Melody and Drums have no face of their own: they show the program's interface face,
        // the others the face of the lyric or chord text they borrow.
        const uint16_t source = id == 407 ? 213 : id == 411 ? 212 : 0;
        const std::string face = source != 0 ? format.GetFont(source).faceName : GetInterfaceLogFont(0, false).faceName;
        EXPECT_EQ(texts[0].font.faceName, face) << id;
    }
    // If the interface face were the same as the system face, the comparison above would also pass
    // for a sample drawn in the system face and would prove nothing.
    ASSERT_NE(GetInterfaceLogFont(0, false).faceName, KepSystemUiFace()) << "the test needs two different faces";
    KepRecordingDC dc(200, 60);
    // Element 414 has no sample to draw: the call answers false and leaves no text on the device.
    EXPECT_FALSE(format.DrawSample(dc, KepRect { 0, 0, 200, 60 }, 414));
    EXPECT_TRUE(dc.CallsOf("TextOut").empty());
}

// Values that an installer left under the machine root have to arrive in the settings, both
// through LoadAll on a new store and through ResetToInstallValues. A value that does not fit its
// item must not get in.
TEST(ProductGroups, InstallValuesBecomeSettings)
{
    // The process id keeps test runs that go on side by side apart. Removing the folder first
    // clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("kes-product-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Both roots are sent to files of the test before a manager exists. Without this the test
    // would read and change the settings of the user who runs it.
    RegSetStoreFile(RegRoot::CurrentUser, (root / "user.ini").string());
    RegSetStoreFile(RegRoot::LocalMachine, (root / "machine.ini").string());
    // The key path is put together from the maker and product names, so the test follows when
    // these names change.
    const std::string path = "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
    {
        // The block ends the life of the key before the store below reads the same path.
        auto key = CRegKey::Create(RegRoot::LocalMachine, path, kRegKeyAllAccess);
        key->SetString("Regstamp", "1");
        key->SetString("MidiOut", "Port 1");
        // Level is stored as text and read as a hexadecimal number: 2 gives 2 in item 216, and the
        // 1A written further down gives 1 * 16 + 10 = 26.
        key->SetString("Level", "2");
    }
    {
        CConfigManager store;
        store.LoadAll();
        EXPECT_EQ(store.GetMidiSettings()->outputDevice, "Port 1");
        EXPECT_NE(store.GetMidiSettings()->FindOutputRecord("Port 1"), nullptr);
        EXPECT_EQ(store.GetGeneralSettings()->GetItem(216), 2);
        // A configuration reset never rewrites the folders.
        store.GetGeneralSettings()->SetString(201, "/mine/Songs");
        store.ResetToInstallValues();
        EXPECT_EQ(store.GetGeneralSettings()->GetString(201), "/mine/Songs");
    }
    {
        auto key = CRegKey::Open(RegRoot::LocalMachine, path, kRegKeyAllAccess);
        key->SetString("Level", "1A");
    }
    // A second manager without LoadAll shows that the reset by itself reads the install values.
    // With 26 refused, item 216 has the value 1 that kExpected lists as its default.
    CConfigManager other;
    other.ResetToInstallValues();
    EXPECT_EQ(other.GetGeneralSettings()->GetItem(216), 1); // 26 is outside the item's range
    EXPECT_TRUE(other.ReloadReports());
    // Both roots let go of their files before the folder is removed, so neither still names a file
    // in it.
    RegSetStoreFile(RegRoot::CurrentUser, {});
    RegSetStoreFile(RegRoot::LocalMachine, {});
    fs::remove_all(root);
}

// Covers how a report kind leads to its group ids, which stored report texts an edit clears, and
// which edits are broadcast.
TEST(ProductGroups, ReportKindsMapToTheirGroupsAndEditsClearOnlyTheirText)
{
    const fs::path root = fs::temp_directory_path() / ("kes-product-kinds-" + std::to_string(::getpid()));
    fs::remove_all(root);
    RegSetStoreFile(RegRoot::CurrentUser, (root / "user.ini").string());
    RegSetStoreFile(RegRoot::LocalMachine, (root / "machine.ini").string());
    {
        CConfigManager store;
        EXPECT_EQ(store.PageGroupOf(1), 153);
        EXPECT_EQ(store.FormatGroupOf(1), 154);
        EXPECT_EQ(store.PageGroupOf(6), 262);
        EXPECT_EQ(store.FormatGroupOf(6), 263);
        // A result of 0 means that the kind has no group of that sort, so callers must not use it
        // as a group id.
        EXPECT_EQ(store.TitleGroupOf(5), 0);
        EXPECT_EQ(store.SheetGroupOf(7), 0);
        EXPECT_EQ(store.SheetGroupOf(9), 281);
        int sent = 0;
        // Counts the broadcasts and answers true each time, because the counter is already above 0
        // when it is compared.
        store.SetScopeSender([&sent](uint32_t, bool) { return ++sent > 0; });
        for (uint16_t kind : { 5, 6, 7 })
            store.SetReportText(kind, "Template");
        CStaffSettings staff;
        staff.Init(0, 0);
        // Storing the staff settings drops the text of kind 7, which depends on them, and leaves
        // the text of kind 6 as it was.
        store.SetStaffSettings(staff);
        EXPECT_EQ(store.GetHiddenSettings()->GetReportText(7), "");
        EXPECT_EQ(store.GetHiddenSettings()->GetReportText(6), "Template");
        auto midi = store.CreateGroupObject(203);
        // The edits above may have sent something, so the counter starts again and covers the MIDI
        // group alone.
        sent = 0;
        // The cast is not checked at run time. It holds only as long as group 203 is created as a
        // CRynMidiSettings.
        store.SetMidiSettings(static_cast<CRynMidiSettings&>(*midi));
        EXPECT_EQ(sent, 0); // the MIDI group is saved without a broadcast
        ASSERT_NE(store.GetFormulaSettings(true), nullptr);
        EXPECT_TRUE(store.GetFormulaSettings(true)->IsChordSet());
        EXPECT_FALSE(store.GetFormulaSettings(false)->IsChordSet());
        // The two formula sets are told apart by the flag: true gives the chord set, false the
        // other one with 36 entries.
        EXPECT_EQ(store.GetFormulaSettings(false)->GetCount(), 36);
    }
    RegSetStoreFile(RegRoot::CurrentUser, {});
    RegSetStoreFile(RegRoot::LocalMachine, {});
    fs::remove_all(root);
}
