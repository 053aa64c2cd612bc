/*
 * Checks how instrument definition files are read, merged and queried. The tests write small files
 * into a temporary folder, build a manager on it, look a definition up by name and ask it for
 * patch names, note names or display lists. Definitions from several files end up in one sorted
 * list, and a definition refers by name to lists that can themselves build on other lists. The
 * last tests read the definition files shipped with the application instead, so they depend on
 * that folder's content.
 */
#include "music/services/RynDefineManager.h"

#include "music/tracks/RynMidiTextMap.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes definition files into a fresh folder; lines are joined with CR LF unless told.
class DefineFolder {
public:
    // Process id and counter together keep folders apart, both between test programs running at
    // once and between tests in one run.
    DefineFolder()
        : m_path(fs::temp_directory_path() / ("kes-ins-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++)))
    {
        fs::create_directories(m_path);
    }
    ~DefineFolder() { fs::remove_all(m_path); }
    void Write(const std::string& name, std::initializer_list<std::string> lines, const std::string& end = "\r\n")
    {
        // Binary mode keeps the line ends exactly as given, which the test of the three line ends
        // relies on.
        std::ofstream out(m_path / name, std::ios::binary);
        for (const std::string& line : lines)
            out << line << end;
    }
    std::string Path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    fs::path m_path;
};

// A number without a name gives a null pointer; the marker text lets a test compare that case
// without dereferencing it.
std::string Name(const CRynMidiTextMap& names, int number)
{
    const std::string* name = names.GetName(number);
    return name ? *name : "<none>";
}

TEST(DefineManagerTest, MasterFileWinsAndNamesAreSorted)
{
    // GM is defined in both files, and the master's version must win although the other file's
    // name sorts first alphabetically. The text file is passed over because of its extension.
    DefineFolder folder;
    folder.Write("a-other.ins", {".Patch Names", "[Other]", "0=Other Piano", ".Instrument Definitions", "[GM]", "Patch[*]=Other",
                                    "[zeta]", "[Alpha]"});
    folder.Write("Master.ins", {".Patch Names", "[General MIDI]", "0=Acoustic Grand Piano", "1=Bright Acoustic Piano",
                                   ".Instrument Definitions", "[GM]", "Patch[*]=General MIDI", "[alpha]"});
    folder.Write("ignored.txt", {".Instrument Definitions", "[Text]"});
    CRynDefineManager manager(folder.Path());
    ASSERT_EQ(manager.GetCount(), 4);
    // Sorting ignores case, so GM stands between Alpha and zeta, yet alpha and Alpha remain two
    // separate definitions.
    EXPECT_EQ(manager.GetName(0), "alpha");
    EXPECT_EQ(manager.GetName(1), "Alpha");
    EXPECT_EQ(manager.GetName(2), "GM");
    EXPECT_EQ(manager.GetName(3), "zeta");
    CRynMidiTextMap names;
    manager.GetDefinition(manager.FindName("GM")).GetPatchNames(names, 0);
    EXPECT_EQ(Name(names, 0), "Acoustic Grand Piano");
    // Lookup, unlike sorting, is case-sensitive; INT32_MIN means not found.
    EXPECT_EQ(manager.FindName("gm"), INT32_MIN);
}

TEST(DefineManagerTest, DefinitionsOfLaterFilesMergeIntoTheSortedNamesWithTheirOwnContent)
{
    // Each definition's patch 0 is named after the definition, so a name paired with another
    // name's definition shows.
    const auto file = [](std::initializer_list<std::string> names) {
        std::vector<std::string> lines {".Patch Names"};
        for (const std::string& name : names) {
            lines.push_back("[" + name + " sounds]");
            lines.push_back("0=" + name);
        }
        lines.push_back(".Instrument Definitions");
        for (const std::string& name : names) {
            lines.push_back("[" + name + "]");
            lines.push_back("Patch[*]=" + name + " sounds");
        }
        return lines;
    };
    DefineFolder folder;
    // DefineFolder::Write takes an initializer list, which cannot be made from the vectors built
    // here, so this writes them itself.
    const auto write = [&folder](const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(fs::path(folder.Path()) / name, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    };
    // The names arrive unsorted and interleaved, so later files must insert before, between and
    // after existing entries. Only m occurs twice with the same spelling, so 3 + 5 + 4 names give
    // 11 definitions.
    write("Master.ins", file({"d", "B", "m"}));
    write("one.ins", file({"e", "a", "C", "b", "m"}));
    write("two.ins", file({"Z", "c", "A", "n"}));
    CRynDefineManager manager(folder.Path());
    // Names that differ only in case stand with the lower-case one first, whatever file they came
    // from: B is in the master file, b in a later one.
    const std::vector<std::string> expected {"a", "A", "b", "B", "c", "C", "d", "e", "m", "n", "Z"};
    ASSERT_EQ(manager.GetCount(), int(expected.size()));
    for (int i = 0; i < manager.GetCount(); ++i) {
        EXPECT_EQ(manager.GetName(i), expected[size_t(i)]);
        EXPECT_EQ(manager.FindName(expected[size_t(i)]), i);
        CRynMidiTextMap names;
        manager.GetDefinition(i).GetPatchNames(names, 0);
        EXPECT_EQ(Name(names, 0), expected[size_t(i)]) << "definition " << i;
        // A name already present has no insert position, which is how duplicates show.
        EXPECT_EQ(manager.FindInsertPosition(expected[size_t(i)]), INT32_MIN);
    }
    // After a, A, b and B comes position 4; a name behind the last one gets the count itself.
    EXPECT_EQ(manager.FindInsertPosition("bb"), 4);
    EXPECT_EQ(manager.FindInsertPosition("zz"), int(expected.size()));
}

TEST(DefineManagerTest, EveryLineEndReads)
{
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        DefineFolder folder;
        folder.Write("Master.ins", {".Patch Names", "[P]", "5=Five", ".Instrument Definitions", "[Dev]", "Patch[*]=P"}, end);
        CRynDefineManager manager(folder.Path());
        ASSERT_EQ(manager.GetCount(), 1);
        CRynMidiTextMap names;
        // Bank 3 has no entry of its own, so the names come through the wildcard.
        manager.GetDefinition(0).GetPatchNames(names, 3);
        EXPECT_EQ(Name(names, 5), "Five");
    }
}

TEST(DefineManagerTest, FileFormatDetails)
{
    DefineFolder folder;
    // The entries cover one reading rule each: lines that belong to no open list, a program above
    // 127, a list built on another, a comment, blanks around the equals sign, a repeated list
    // name, headings that are empty or not closed, and an unknown section. What survives for
    // Derived is programs 0 to 2.
    folder.Write("Master.ins",
        {
            "[Before]", "0=ignored", // no section yet
            ".Patch Names",
            "[Base]", "0=Zero", "1=One", "200=Too High",
            "[Derived] trailing text", "BasedOn=Base", "1=Uno ;comment keeps the blank before it", " 2 = Two",
            "[Derived]", "3=Second list of the same name is ignored",
            "[]", "4=Empty name opens nothing",
            "[NoClose", "5=ignored",
            ".Other Section", "[Derived]", "6=ignored",
            ".Instrument Definitions",
            "[Dev]", "PATCH[*]=Derived", "Patch[1] =Base", "Drum[*,*]=1",
            "[Quiet Drums]", "Drum[*,*]=0",
            "[Bare]",
        });
    CRynDefineManager manager(folder.Path());
    ASSERT_EQ(manager.GetCount(), 3);
    const CRynDefineDevice& dev = manager.GetDefinition(manager.FindName("Dev"));
    CRynMidiTextMap names;
    dev.GetPatchNames(names, 0);
    // Program 0 comes from Base, while Derived's own entry replaces Base's One for program 1. The
    // blank before the comment and the one after the equals sign both stay in the names.
    EXPECT_EQ(Name(names, 0), "Zero");
    EXPECT_EQ(Name(names, 1), "Uno ");
    EXPECT_EQ(Name(names, 2), " Two");
    EXPECT_EQ(Name(names, 3), "<none>");
    // A count of 3 shows that entries 3 to 6 and 200 were added nowhere in this list.
    EXPECT_EQ(names.GetCount(), 3);
    // A blank between "]" and "=" makes the key invalid: bank 1 falls back on the wildcard.
    DefineDisplayList banks;
    dev.ListBanks(banks, true, true);
    // With no valid entry for a particular bank, the line for all banks is left out too, although
    // it was asked for.
    EXPECT_EQ(banks.values, (std::vector<uint32_t>{kDefineCustomBank}));
    EXPECT_TRUE(dev.IsDrum());
    // The entry's value is not read: "=0" still marks a drum instrument.
    EXPECT_TRUE(manager.GetDefinition(manager.FindName("Quiet Drums")).IsDrum());
    EXPECT_FALSE(manager.GetDefinition(manager.FindName("Bare")).IsDrum());
}

TEST(DefineManagerTest, KeyParsing)
{
    struct Case {
        const char* key;
        bool two;
        bool ok;
        uint16_t bank;
        uint16_t program;
    };
    // An asterisk is stored as 0xFFFF. Banks run to 16383 and programs to 127, so 16384 and 128
    // fail. Nothing may follow the closing bracket, and the form with two numbers needs both.
    const Case cases[] = {
        {"Patch[*]", false, true, 0xFFFF, 0xFFFF},
        {"patch[12]", false, true, 12, 0xFFFF},
        {"Patch[16384]", false, false, 0, 0},
        {"Patch[1] ", false, false, 0, 0},
        {"Key[0,5]", true, true, 0, 5},
        {"Key[*,*]", true, true, 0xFFFF, 0xFFFF},
        {"Key[0,128]", true, false, 0, 0},
        {"Key[,5]", true, false, 0, 0},
        {"Key[5]", true, false, 0, 0},
        {"Key[]", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint16_t bank = 0;
        uint16_t program = 0;
        const std::string key = c.key;
        // The prefix is cut from the key itself, so these cases say nothing about a prefix in a
        // different case.
        const std::string prefix = key.substr(0, key.find('['));
        EXPECT_EQ(DefineParseKey(bank, program, c.two, key, prefix), c.ok) << c.key;
        // The outputs are compared only after success; nothing is expected of them for a rejected
        // key.
        if (c.ok) {
            EXPECT_EQ(bank, c.bank) << c.key;
            EXPECT_EQ(program, c.program) << c.key;
        }
    }
}

// Offers two definitions: Synth with a wildcard bank, one listed bank and note lists at several
// levels of precision, and Loop, whose two patch lists are based on each other.
class DefineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.Write("Master.ins",
            {
                ".Patch Names", "[Wild]", "0=Wild Zero", "[Bank1]", "0=Bank One Zero", "7=Bank One Seven",
                "[LoopA]", "BasedOn=LoopB", "0=A", "[LoopB]", "BasedOn=LoopA", "1=B",
                ".Note Names", "[Exact]", "36=Exact Kick", "[AnyBank]", "36=Any Bank Kick", "[Any]", "36=Any Kick",
                ".Instrument Definitions",
                "[Synth]", "Patch[*]=Wild", "Patch[1]=Bank1", "Key[0,5]=Exact", "Key[*,5]=AnyBank", "Key[*,*]=Any",
                "Key[3,*]=Exact",
                "[Loop]", "Patch[*]=LoopA",
            });
        m_manager = std::make_unique<CRynDefineManager>(m_folder.Path());
        // Stops a test here if the file was not read as two definitions, because the lookups below
        // assume that both exist.
        ASSERT_EQ(m_manager->GetCount(), 2);
    }
    const CRynDefineDevice& Synth() { return m_manager->GetDefinition(m_manager->FindName("Synth")); }

    DefineFolder m_folder;
    std::unique_ptr<CRynDefineManager> m_manager;
};

TEST_F(DefineDeviceTest, BanksFallBackOnTheWildcardList)
{
    CRynMidiTextMap names;
    Synth().GetPatchNames(names, 1);
    EXPECT_EQ(Name(names, 0), "Bank One Zero");
    Synth().GetPatchNames(names, 5);
    EXPECT_EQ(Name(names, 0), "Wild Zero");
    // 0xFFFF is how the wildcard is stored, but asking for it as a bank finds nothing. The count
    // of 0 also shows that names left from the call before are cleared.
    Synth().GetPatchNames(names, 0xFFFF);
    EXPECT_EQ(names.GetCount(), 0);

    DefineDisplayList banks;
    Synth().ListBanks(banks, true, false);
    EXPECT_EQ(banks.values, (std::vector<uint32_t>{kDefineAllBanks, 1}));
    EXPECT_EQ(banks.texts, (std::vector<std::string>{"(all banks)", "01:  Bank1"}));
    EXPECT_TRUE(Synth().HasPatchName(1, 7, false));
    // The last argument decides whether the wildcard list counts: bank 5 has program 0 only
    // through it. Program 128 is out of range either way.
    EXPECT_FALSE(Synth().HasPatchName(5, 0, false));
    EXPECT_TRUE(Synth().HasPatchName(5, 0, true));
    EXPECT_FALSE(Synth().HasPatchName(1, 128, true));
}

TEST_F(DefineDeviceTest, NoteNamesPreferExactThenAnyBankThenAny)
{
    struct Case {
        uint32_t bank;
        uint32_t program;
        std::string name;
    };
    // The exact key is tried first, then the program with any bank, then the entry for everything.
    // Bank 3 with program 9 gets the last of these, so Key[3,*] is not consulted.
    const Case cases[] = {{0, 5, "Exact Kick"}, {2, 5, "Any Bank Kick"}, {0, 6, "Any Kick"}, {3, 9, "Any Kick"}};
    for (const Case& c : cases) {
        CRynMidiTextMap names;
        Synth().GetNoteNames(names, c.bank, c.program);
        EXPECT_EQ(Name(names, 36), c.name) << c.bank << "," << c.program;
    }
    CRynMidiTextMap kits;
    Synth().GetKitNames(kits, 0, 0);
    EXPECT_EQ(kits.GetCount(), 0);
}

TEST_F(DefineDeviceTest, BaseListCyclesEnd)
{
    const CRynDefineDevice& loop = m_manager->GetDefinition(m_manager->FindName("Loop"));
    std::vector<std::string> chain;
    loop.GetListChain(chain, "LoopA", 1);
    // Following LoopA to LoopB leads back to LoopA, and the chain ends at the repeated name
    // instead of running on.
    EXPECT_EQ(chain, (std::vector<std::string>{"LoopA", "LoopB"}));
    CRynMidiTextMap names;
    loop.GetPatchNames(names, 0);
    // Both lists contribute despite the cycle: A is LoopA's own, B is inherited from LoopB.
    EXPECT_EQ(Name(names, 0), "A");
    EXPECT_EQ(Name(names, 1), "B");
}

TEST_F(DefineDeviceTest, PatchDisplayLists)
{
    DefineDisplayList patches;
    Synth().ListPatches(patches, 1, true, true);
    ASSERT_EQ(patches.values.size(), 128u);
    // A value holds the program in the upper 16 bits and the bank in the lower ones. The text
    // counts from 1 here, so program 7 reads 08, and a program without a name keeps its bare
    // number.
    EXPECT_EQ(patches.values[7], (7u << 16) | 1u);
    EXPECT_EQ(patches.texts[7], "08:  Bank One Seven");
    EXPECT_EQ(patches.texts[2], "03:  ");

    Synth().ListPatches(patches, kDefineAllBanks, false, false);
    // Without the unnamed programs, two entries remain, counted from 0 and marked with their bank.
    // Wild Zero is absent because the wildcard list belongs to no particular bank. The old 128
    // entries are gone, so the list is replaced, not extended.
    EXPECT_EQ(patches.texts, (std::vector<std::string>{"00:  Bank One Zero  [1]", "07:  Bank One Seven  [1]"}));

    // The default definition has no lists, so it names nothing and is not a drum instrument.
    const CRynDefineDevice& empty = m_manager->GetDefaultDefinition();
    empty.ListPatches(patches, kDefineAllBanks, false, false);
    EXPECT_TRUE(patches.values.empty());
    EXPECT_FALSE(empty.IsDrum());
}

} // namespace

namespace {

TEST(ShippedDefinitionsTest, MasterFileNamesGeneralMidiSoundsAndDrums)
{
    CRynDefineManager manager(std::string(KES_TEST_DATA) + "/../../app/resources/defines");
    // The exact count ties this test to the shipped folder: adding or removing a definition there
    // means changing it here.
    ASSERT_EQ(manager.GetCount(), 4);
    const int melodic = manager.FindName("General MIDI");
    const int drums = manager.FindName("General MIDI Drums");
    // INT32_MIN is no valid position, so the test must stop before passing it to GetDefinition.
    ASSERT_NE(melodic, INT32_MIN);
    ASSERT_NE(drums, INT32_MIN);
    EXPECT_FALSE(manager.IsDrumDefinition(melodic));
    EXPECT_TRUE(manager.IsDrumDefinition(drums));
    CRynMidiTextMap names;
    manager.GetDefinition(melodic).GetPatchNames(names, 0);
    EXPECT_EQ(names.GetCount(), 128);
    EXPECT_EQ(*names.GetName(0), "Acoustic Grand Piano");
    EXPECT_EQ(*names.GetName(127), "Gunshot");
    manager.GetDefinition(drums).GetNoteNames(names, 0, 0);
    EXPECT_EQ(*names.GetName(38), "Acoustic Snare");
    manager.GetDefinition(drums).GetPatchNames(names, 0);
    EXPECT_EQ(*names.GetName(32), "Jazz Kit");

    // The software synthesizer's device names its own definitions; they give the same names.
    const int synth = manager.FindName("Roland GS");
    const int synthDrums = manager.FindName("Roland GS Drums");
    ASSERT_NE(synth, INT32_MIN);
    ASSERT_NE(synthDrums, INT32_MIN);
    EXPECT_TRUE(manager.IsDrumDefinition(synthDrums));
    manager.GetDefinition(synth).GetPatchNames(names, 0);
    EXPECT_EQ(*names.GetName(0), "Acoustic Grand Piano");
    manager.GetDefinition(synthDrums).GetNoteNames(names, 0, 0);
    EXPECT_EQ(Name(names, 38), "Acoustic Snare");
    // Its standard kit sounds the keys on either side of General MIDI's, which styles play.
    EXPECT_EQ(Name(names, 27), "High Q");
    EXPECT_EQ(Name(names, 82), "Shaker");
    EXPECT_EQ(Name(names, 87), "Open Surdo");
    manager.GetDefinition(synthDrums).GetPatchNames(names, 0);
    EXPECT_EQ(Name(names, 32), "Jazz Kit");
}

// Each shipped definition names bank 0, so its voices stand under that bank and under "(all
// banks)"; any other bank still names its programs through the list for every bank.
TEST(ShippedDefinitionsTest, EachDefinitionNamesBankZero)
{
    CRynDefineManager manager(std::string(KES_TEST_DATA) + "/../../app/resources/defines");
    const struct {
        const char* definition;
        const char* bank;
        uint32_t program;
        const char* name;
    } cases[] = {
        {"General MIDI", "General MIDI", 0, "Acoustic Grand Piano"},
        {"Roland GS", "General MIDI", 68, "Oboe"},
        {"General MIDI Drums", "General MIDI Drum Kits", 0, "Standard Kit"},
        {"Roland GS Drums", "General MIDI Drum Kits", 40, "Brush Kit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        const int index = manager.FindName(c.definition);
        ASSERT_NE(index, INT32_MIN);
        const CRynDefineDevice& device = manager.GetDefinition(index);
        DefineDisplayList banks;
        device.ListBanks(banks, true, true);
        // Bank 0 is listed by its plain name, without the number that bank 1 of Synth carries
        // above.
        EXPECT_EQ(banks.values, (std::vector<uint32_t>{kDefineAllBanks, 0, kDefineCustomBank}));
        EXPECT_EQ(banks.texts, (std::vector<std::string>{"(all banks)", c.bank, "(custom bank)"}));
        EXPECT_TRUE(device.HasPatchName(0, c.program, false));
        EXPECT_FALSE(device.HasPatchName(5, c.program, false)) << "bank 5 is not listed";
        DefineDisplayList all;
        device.ListPatches(all, kDefineAllBanks, true, false);
        // With bank 0 in the lower 16 bits, the value is just the shifted program: 68 becomes 68 x
        // 65536. The position found also picks the matching text, as values and texts run in
        // parallel.
        const auto at = std::find(all.values.begin(), all.values.end(), c.program << 16);
        ASSERT_NE(at, all.values.end());
        char number[8];
        std::snprintf(number, sizeof number, "%02u:  ", c.program);
        EXPECT_EQ(all.texts[static_cast<size_t>(at - all.values.begin())], number + std::string(c.name));
        CRynMidiTextMap names;
        // Bank 5 was rejected above without the wildcard, yet its names still arrive, because
        // GetPatchNames falls back on the wildcard list.
        device.GetPatchNames(names, 5);
        EXPECT_EQ(Name(names, static_cast<int>(c.program)), c.name);
    }
}

} // namespace
