/*
 * Checks several stored settings groups: sound, export, segment views, network login, and the
 * numbered items of the general and hidden groups. The usual path is to Init an object, change it,
 * write it to a KepStringMap and read that into a second object; further maps then hold values
 * that must be refused, repaired or dropped. Some of the state is shared by all tests in the
 * process: the sound element table, the item order, the secret backend and the HTML loader. Tests
 * that replace such state put it back at their end.
 */
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynGeneralSettings.h"
#include "music/settings/RynHiddenSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "AssertCapture.h"
#include "common/VrxSystem.h"
#include "platform/resources/KepResources.h"
#include "platform/secrets/SecretStore.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

namespace {

// Fills the shared element table once; when it already has entries nothing is done. Ids and names
// are matched by position, so 105 is "Metronome", and the count must equal the length of both
// lists.
void DefineSoundElements()
{
    if (RynSoundElementCount() == 0) {
        static constexpr uint16_t kIds[] = { 101, 102, 103, 104, 105, 106, 107, 108 };
        RynDefineSoundElements(8, kIds,
            "Chord|Chord Strum|Chord Arpeggio|Scale|Metronome|Metronome Accent|Metronome Subaccent|Tutorial Sound");
    }
}

void RegisterItemLists()
{
    // A function-local static runs its initializer once, so however many tests call this, the
    // orders are registered a single time.
    static const bool done = [] {
        CRynGeneralSettings general;
        CRynHiddenSettings hidden;
        static constexpr uint16_t kGeneral[] = { 101, 102, 105, 104, 106, 107, 108, 109, 103, 110, 201, 202, 203, 204,
            205, 206, 207, 208, 209, 210, 211, 212, 213, 215, 216, 214, 232, 233, 234, 235, 236, 237 };
        CKepGeneralSettings::RegisterItemOrder(int(std::size(kGeneral)), kGeneral);
        static constexpr uint16_t kHidden[] = { 101, 102, 103, 107, 108, 109, 110, 111, 201, 202, 203, 204, 205, 206,
            207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 0 };
        CKepHiddenSettings::RegisterItemOrder(int(std::size(kHidden)), kHidden);
        return true;
    }();
    (void)done;
}

} // namespace

TEST(RynSoundSettings, DefaultsStepsAndReading)
{
    // The element table must be filled before Init, which makes the elements from it.
    DefineSoundElements();
    CRynSoundSettings sound;
    sound.Init(0, 0);
    KepStringMap map;
    sound.WriteToMap(map);
    EXPECT_EQ(map.size(), 11u);
    EXPECT_EQ(map.at("Action"), "1");
    // Hex 28 is 40, the value the field is compared with further down.
    EXPECT_EQ(map.at("GlobalReverb"), "28");
    EXPECT_EQ(sound.GetElementSpacing(102), 26);
    EXPECT_EQ(sound.GetElementSpacing(103), 166);
    EXPECT_EQ(sound.GetElementSpacing(104), 166);
    EXPECT_EQ(sound.GetElementLength(101), 1500);
    // Two numbers are packed into one: 72 in the high byte and 83 in the low byte, 18515 in all.
    EXPECT_EQ(sound.GetElementClick(105), 72u * 256 + 83);

    CRynSoundSettings read;
    read.Init(0, 0);
    // Hex 65 is 101. The field still holds the default 40 after the failed read.
    EXPECT_FALSE(read.ReadFromMap({ { "GlobalReverb", "65" } }));
    EXPECT_EQ(read.globalReverb, 40);
    // GetElement gives access to the element inside the group, so the change shows up in the next
    // WriteToMap.
    sound.GetElement(105)->voice = 12;
    sound.chordStyle = 2;
    sound.WriteToMap(map);
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.GetElement(105)->voice, 12);
    EXPECT_EQ(read.chordStyle, 2);

    std::vector<int> pitches;
    // Style 2 plays the chord up and down again. The top note 71 is not repeated, so four pitches
    // become 4 + 3 = 7, and the return value names the arpeggio element, 103.
    EXPECT_EQ(RynArrangeChordPitches(pitches, 2, { 60, 64, 67, 71 }), 103);
    EXPECT_EQ(pitches, (std::vector<int> { 60, 64, 67, 71, 67, 64, 60 }));
}

// A defined element the descriptor table lacks is the product's mistake: it is named by its
// own check and left out, and the other elements are still made.
TEST(RynSoundSettings, AnElementWithoutDescriptorIsLeftOut)
{
    // Another test may have filled the table already, so it is emptied before the faulty pair is
    // defined.
    RynResetSoundElementsForTest();
    static constexpr uint16_t kIds[] = { 101, 999 };
    RynDefineSoundElements(2, kIds, "Chord|Stray");
    CRynSoundSettings sound;
    {
        // The capture lives just for this block, so it covers Init and nothing after it.
        AssertCapture capture;
        sound.Init(0, 0);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Faults()[0].rfind("A425@", 0), 0u) << capture.Faults()[0];
    }
    EXPECT_EQ(sound.Elements().size(), 1u);
    EXPECT_NE(sound.GetElement(101), nullptr);
    // Emptying comes first, because DefineSoundElements leaves a table with entries alone and
    // later tests would be left with these two.
    RynResetSoundElementsForTest();
    DefineSoundElements();
}

TEST(RynExportSettings, RecordsReadOneByOne)
{
    RynExportOptions options;
    InitExportOptions(options, "a.vrs", "C:", 100, 1, true);
    // Texts are stored as hex: the folder "C:" is 433A and the name is 61, "a", without its
    // extension. Empty fields keep their commas, since a field is known by its position. The last
    // three, 1,1,0, are missing from older records.
    EXPECT_EQ(ExportOptionsText(options), "1,1,1,1,0,433A,61,1,0,1,1,,100,50,800,,0,0,0,0,1,1,0");

    CRynExportSettings exports;
    exports.Init(0, 0);
    exports.Store("/songs/a.vrs", options);
    KepStringMap map;
    exports.WriteToMap(map);
    CRynExportSettings read;
    read.Init(0, 0);
    map["EO2"] = map.at("EO0"); // after a gap: not read
    map["EO1"] = "2F62|1,0,1,0,0,,,2,0,1,1,,100,50,800"; // MIDI layout 2: dropped
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.Options().size(), 1u);
    ASSERT_NE(read.Find("/songs/a.vrs"), nullptr);
    EXPECT_EQ(*read.Find("/songs/a.vrs"), options);

    // This record has 20 fields instead of 23. The missing ones take their defaults, tempo and
    // trimming on and no transposition, so an old record keeps working.
    ASSERT_TRUE(read.ReadFromMap({ { "EO0", "2F63|2,0,1,0,0,,,1,0,1,1,,100,50,800,,0,0,0,0" } }));
    const RynExportOptions* old = read.Find("/c");
    ASSERT_NE(old, nullptr); // written before the last three fields existed
    EXPECT_TRUE(old->exportTempo);
    EXPECT_TRUE(old->trimSpan);
    EXPECT_EQ(old->transpose, 0);
    // The fifteenth field is 3 where the other records have 800. The record is dropped but the
    // read succeeds, and the list ends up empty although "/c" was in it before: a read replaces
    // the earlier records.
    ASSERT_TRUE(read.ReadFromMap({ { "EO0", "2F63|1,0,1,0,0,,,1,0,1,1,,100,50,3" } }));
    EXPECT_TRUE(read.Options().empty()); // WAV format 3

    options.type = 2;
    options.folder = "/out";
    options.fileName = "Song";
    EXPECT_EQ(DefaultExportPath(options), "/out/Song.wav");
    // Type 4 has no file type and so no extension to add, which leaves the default path empty.
    options.type = 4;
    EXPECT_EQ(DefaultExportPath(options), "");
    options.fileSuffix = "-x";
    // The track's path puts the track name in place of fileName, then the suffix, and ends in .mid
    // whatever the type field says.
    EXPECT_EQ(TrackExportPath(options, "Bass"), "/out/Bass-x.mid");
}

TEST(RynExportSettings, TypeNamesComeFromTheStringTable)
{
    // 0 and 4 lie just outside the three known types and give an empty name, not a fault.
    const struct {
        uint16_t type;
        const char* name;
    } cases[] = {{0, ""}, {1, "MID File"}, {2, "WAV File"}, {3, "MP3 File"}, {4, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ExportTypeName(c.type), c.name) << c.type;
}

TEST(RynSegmentSettings, ViewsAndToolDefaults)
{
    CRynSegmentSettings segment;
    segment.Init(0, 0);
    // An unknown kind of segment gets the default view, while missing tool defaults are reported
    // as null, so callers have to check just the second.
    EXPECT_EQ(segment.GetView(0x0400), DefaultSegmentView());
    EXPECT_EQ(segment.GetToolDefaults(0x0100), nullptr);
    RynSegmentView view;
    view.grid = 5;
    view.properties = 1;
    segment.SetView(0x0401, &view);
    KepStringMap map;
    segment.WriteToMap(map);
    // The kind is written in hex before the bar. The grid 5 and the properties 1 are the third and
    // fourth fields; the others keep their defaults.
    EXPECT_EQ(map.at("SegView0"), "401|100,100,5,1,0,1,170");
    CRynSegmentSettings read;
    read.Init(0, 0);
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.GetView(0x0401), view);
    // The first field, 20, is refused. The view read before is gone as well, so a failed read does
    // not bring the old list back.
    EXPECT_FALSE(read.ReadFromMap({ { "SegView0", "401|20,100,5,1,0,1,170" } }));
    EXPECT_TRUE(read.Views().empty());
    EXPECT_EQ(GridCommandId(2), 59876);
    EXPECT_EQ(GridDivisions(5), 16);
}

TEST(RynNetworkSettings, PasswordStaysOutOfTheSettingsText)
{
    // Stands in for the system's password store. The lambdas hold a reference to this map, so the
    // backend has to be taken out again before the test returns.
    std::map<std::string, std::string> kept;
    SecretBackend backend;
    backend.store = [&kept](std::string_view, std::string_view account, std::string_view password) {
        kept[std::string(account)] = std::string(password);
        return true;
    };
    backend.lookup = [&kept](std::string_view, std::string_view account, std::string& password) {
        const auto found = kept.find(std::string(account));
        if (found == kept.end())
            return false;
        password = found->second;
        return true;
    };
    // erase returns how many entries went, so clearing an unknown account reports false.
    backend.clear = [&kept](std::string_view, std::string_view account) { return kept.erase(std::string(account)) != 0; };
    SecretSetBackend(backend);

    CRynNetworkSettings network;
    network.Init(0, 0);
    network.loginEmail = "al@example.org";
    network.password = "s3cret";
    network.SetUserName(1234, "Al");
    network.SetUserName(0, "Nobody");
    KepStringMap map;
    network.WriteToMap(map);
    EXPECT_EQ(map.count("Pwd"), 0u);
    // Looks through every value too, so the password cannot slip out under some other key.
    for (const auto& [key, value] : map)
        EXPECT_EQ(value.find("s3cret"), std::string::npos) << key;
    // The user id is in hex, 1234 = 0x4D2, and the name is the hex of its bytes.
    EXPECT_EQ(map.at("User0"), "4D2|416C");
    EXPECT_TRUE(network.SavePassword());
    EXPECT_EQ(kept.at("al@example.org"), "s3cret");

    CRynNetworkSettings read;
    read.Init(0, 0);
    // A password in the settings text must be ignored. The field stays empty until LoadPassword
    // fetches it from the store.
    map["Pwd"] = "planted";
    ASSERT_TRUE(read.ReadFromMap(map));
    EXPECT_EQ(read.password, "");
    // The lookup goes by the account name, so loginEmail must have been read first.
    EXPECT_TRUE(read.LoadPassword());
    EXPECT_EQ(read.password, "s3cret");
    EXPECT_TRUE(read.HasStoredLogin());

    // With storing switched off, SavePassword does more than refuse: it also removes the entry
    // kept earlier.
    read.storePassword = false;
    EXPECT_FALSE(read.SavePassword());
    EXPECT_EQ(kept.count("al@example.org"), 0u);
    read.storePassword = true;
    // With several users on one installation no stored login is offered, even though storePassword
    // is on again.
    read.multiUser = true;
    EXPECT_FALSE(read.HasStoredLogin());
    EXPECT_FALSE(read.LoadPassword());

    // The second record has no name after the bar, which makes the whole read fail.
    EXPECT_FALSE(read.ReadFromMap({ { "User0", "1|41" }, { "User1", "2|" } }));
    // A stub loader: id 9984 gives a short login page with the three placeholders and any other id
    // gives "J", so the result shows which page was chosen and what was filled in.
    RynSetHtmlResourceLoader([](uint32_t id) { return id == 9984 ? std::string("L %lem% %pwd% %url%") : std::string("J"); });
    EXPECT_EQ(read.BuildLoginPage(), "J");
    read.loginEmail = "al@example.org";
    read.password = "abc";
    read.multiUser = true;
    // Address and password are both set, but multiUser hides them behind "(none)".
    EXPECT_EQ(read.BuildLoginPage(), "L (none) (none) about:login");
    read.multiUser = false;
    // The page receives asterisks in place of the password.
    EXPECT_EQ(read.BuildLoginPage(), "L al@example.org *** about:login");
    // The address is shown as text: markup in it is not run by the page.
    read.loginEmail = "<img src=x onerror=go()>&al@example.org";
    EXPECT_EQ(read.BuildLoginPage(), "L &lt;img src=x onerror=go()&gt;&amp;al@example.org *** about:login");
    // Loader and backend outlast this test, so both are reset here; the backend would otherwise
    // keep references to a local map.
    RynSetHtmlResourceLoader(nullptr);
    SecretSetBackend({});
}

// The page the network view shows before anybody logs in, from the program's own pages.
TEST(RynNetworkLoginPage, ANewcomerIsOfferedTheJoinBesideTheLoginAMemberOnlyTheLogin)
{
    // Uses the program's real pages, not a stub, so a changed page text or a lost placeholder is
    // noticed here.
    RynSetHtmlResourceLoader(&KepLoadHtmlResource);
    CRynNetworkSettings settings;
    settings.Init(0, 0);
    settings.multiUser = false;
    const auto has = [](const std::string& page, const std::string& text) {
        return page.find(text) != std::string::npos;
    };

    std::string page = settings.BuildLoginPage();
    for (const char* text : { "<h1>Network Login</h1>", "Email:</td><td><b>(none)</b>", "Password:</td><td><b>(none)</b>",
             "action=\"about:login\"", "value=\" Login \"", "<h1>Join Network</h1>",
             "Membership of the Vorlane Network is free, and it's quick and easy to join.", "action=\"about:join\"",
             "value=\" Join \"" })
        EXPECT_TRUE(has(page, text)) << text;

    settings.loginEmail = "al@example.org";
    settings.password = "abc";
    page = settings.BuildLoginPage();
    for (const char* text : { "<h1>Network Login</h1>", "Email:</td><td><b>al@example.org</b>",
             "Password:</td><td><b>***</b>", "action=\"about:login\"", "value=\" Login \"" })
        EXPECT_TRUE(has(page, text)) << text;
    EXPECT_FALSE(has(page, "Join Network"));
    // No percent sign may be left, which shows that every placeholder was replaced.
    EXPECT_FALSE(has(page, "%"));

    // Both pages draw their frame, heading and button from the program's own pictures,
    // addressed through the program file's name.
    settings.loginEmail.clear();
    // page still holds the member's version; with the address cleared, the second call builds the
    // newcomer's version.
    for (const std::string& shown : { page, settings.BuildLoginPage() }) {
        // In a res address 23 is the number of the HTML resource type. The link and the resource
        // behind it are checked separately, since a well-formed link could still lead nowhere.
        for (uint32_t id = 9986; id <= 9995; ++id) {
            EXPECT_TRUE(has(shown, "res://" + VrxModuleFileName() + "/23/" + std::to_string(id))) << id;
            EXPECT_TRUE(KepHasResource("HTML", id)) << id;
        }
    }
    RynSetHtmlResourceLoader(nullptr);
}

TEST(RynItemGroups, BlackKeyNamesMeterAndAccents)
{
    RegisterItemLists();
    CRynGeneralSettings general;
    general.Init(0, 0);
    // Item values are decimal text. 0x52A0 has the bits of all five black keys, counted by
    // semitones from C at the top bit.
    EXPECT_TRUE(general.ReadFromMap({ { "Item202", "21152" } })); // 0x52A0
    general.SetItem(216, 3);
    EXPECT_FALSE(general.ReadFromMap({ { "Item202", "2048" } })); // 0x0800: E is no black key
    general.SetItem(216, 3);
    general.ResetDefaults();
    // Item 216 keeps its 3 through ResetDefaults, while item 202 goes back to its default.
    EXPECT_EQ(general.GetItem(216), 3);
    EXPECT_EQ(general.GetItem(202), 0x10A0);
    EXPECT_EQ(general.GetQuestionText(235), 10583u);
    EXPECT_EQ(general.GetQuestionText(103), 6294u);
    // A depth that is not on offer does not fail the read; it is replaced by 20.
    ASSERT_TRUE(general.ReadFromMap({ { "Item211", "30" } })); // not an offered depth
    EXPECT_EQ(general.GetItem(211), 20);

    CRynHiddenSettings hidden;
    hidden.Init(0, 0);
    // The meter is packed as beats * 256 + note value: 772 = 3 * 256 + 4. Three beats cannot be
    // split into twos, but the six of 1540 can be split into threes. 1541 would be 6/5, and 5 is
    // no note value.
    EXPECT_FALSE(hidden.ReadFromMap({ { "Item202", "772" }, { "Item203", "2" } })); // 3/4 with evens
    EXPECT_TRUE(hidden.ReadFromMap({ { "Item202", "1540" }, { "Item203", "3" } })); // 6/4 with thirds
    EXPECT_FALSE(hidden.ReadFromMap({ { "Item202", "1541" } }));
    // The pattern is passed by reference: a refused one is set to 0 as well as reported.
    int32_t pattern = 5;
    EXPECT_FALSE(ValidateAccentPattern(pattern, 4));
    EXPECT_EQ(pattern, 0);
}
