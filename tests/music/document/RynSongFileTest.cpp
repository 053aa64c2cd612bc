/*
 * Each test here moves songs through archives held in memory and judges the result mainly by
 * comparing written bytes. One helper turns a song into bytes and another loads bytes into a song,
 * so a round trip is a write, a read into a fresh song and a second write. The failure tests edit
 * or cut good bytes, load them into a song that already has content, and expect that song to write
 * its former bytes afterwards. Further tests hold the output against files kept in the test data,
 * follow chord types through a save, and save songs with their tracks in many orders.
 */
#include "music/document/RynSong.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepArchive.h"
#include "music/basics/RynLoadProblem.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/MemoryFile.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

std::unique_ptr<CRynSong> NewSong()
{
    return std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
}

// The song fills an archive, and the archive is then serialised into memory. A failed write is
// recorded with EXPECT, so the caller still gets whatever bytes were produced.
std::string Written(CRynSong& song, uint32_t encrypt = 0)
{
    CKepArchive archive("Vorlane Archive");
    song.WriteArchive(archive);
    if (encrypt)
        archive.SetHeader(archive.GetType(), 0, archive.GetVersion(), archive.GetCreator(), archive.GetAuthor(), 1);
    CMemoryFile file;
    EXPECT_TRUE(archive.Write(file));
    return file.Bytes();
}

// Loading has two stages that share one result, where 0 means success. If the archive cannot be
// parsed, its code is returned and the song is never touched; otherwise the song's own result is
// returned.
int ReadInto(CRynSong& song, const std::string& bytes)
{
    CMemoryFile file(bytes);
    CKepArchive archive("Vorlane Archive");
    const int result = archive.Read(file, 0);
    return result != 0 ? result : song.ReadArchive(archive, 0);
}

// Equal bytes alone would also be seen if the title were lost on the first write, since both files
// would then lack it. That is why the title is checked on its own.
TEST(SongFileTest, NewSongWritesAndReadsBackTheSameBytes)
{
    auto song = NewSong();
    song->GetCredits().SetTitle("Blue Moon");
    song->GetCredits().SetCreditText(kRynCreditMusic, "Ann");
    const std::string first = Written(*song);
    auto again = NewSong();
    ASSERT_EQ(ReadInto(*again, first), 0) << RynGetLoadProblem().code;
    EXPECT_EQ(Written(*again), first);
    EXPECT_EQ(again->GetCredits().GetTitle(), "Blue Moon");
    EXPECT_EQ(again->GetSections().GetCount(), song->GetSections().GetCount());
}

// A refex class of the product's own: the song makes its holder from it, and so does every
// read, whose sections are first built over a holder of their own.
class CountedRefex : public CRynSectionRefex {
public:
    // Shared by all instances and kept for the life of the process, so a test must reset it before
    // counting.
    static inline int made = 0;
    static const RynRefexClass& Class()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid. Only objects made through this factory are counted.
        static const RynRefexClass refexClass {"CountedRefex", [] {
            ++made;
            return std::unique_ptr<CRynSectionRefex>(std::make_unique<CountedRefex>());
        }};
        return refexClass;
    }
};

TEST(SongFileTest, TheSongAndItsReadsMakeTheirRefexFromTheProductsClass)
{
    CountedRefex::made = 0;
    CRynSong song(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CountedRefex::Class());
    EXPECT_EQ(CountedRefex::made, 1);
    // The argument is evaluated first, so the song has been written completely before it starts to
    // read its own bytes back.
    ASSERT_EQ(ReadInto(song, Written(song)), 0) << RynGetLoadProblem().code;
    // One from the constructor and one from the read make 2, which also shows that writing makes
    // none.
    EXPECT_EQ(CountedRefex::made, 2);
}

} // namespace

namespace {

// A copy of an archive with its sections changed by the edit.
using SectionList = std::vector<std::pair<std::string, KepStringMap>>;

// Parses the bytes, lets the edit change header and sections, and writes the result as a new
// archive. The sections are held in a list because their order matters to the reader and edits
// address them by position.
std::string Rewritten(const std::string& bytes, const std::function<void(CKepArchive&, SectionList&)>& edit)
{
    CMemoryFile in(bytes);
    CKepArchive archive("Vorlane Archive");
    EXPECT_EQ(archive.Read(in, 0), 0);
    SectionList sections;
    for (int i = 0; i < archive.GetSectionCount(); ++i)
        sections.emplace_back(archive.GetSectionName(i), archive.GetSectionMap(i));
    CKepArchive out("Vorlane Archive");
    out.SetHeader(archive.GetType(), archive.GetSubtype(), archive.GetVersion(), archive.GetCreator(), archive.GetAuthor(),
        archive.GetEncrypt());
    // The original header is already in place, so an edit can replace it, and no section has been
    // added yet, so every change to the list reaches the output.
    edit(out, sections);
    for (const auto& [name, map] : sections)
        out.AddSection(name, map);
    CMemoryFile file;
    EXPECT_TRUE(out.Write(file));
    return file.Bytes();
}

// Only the type and the encrypt flag vary between cases; the other header fields get fixed values.
void SetHeader(CKepArchive& archive, const std::string& type, uint32_t encrypt)
{
    archive.SetHeader(type, 0, 1, "test", "", encrypt);
}

TEST(SongFileTest, EveryProblemCodeFailsTheReadAndKeepsTheSong)
{
    auto source = NewSong();
    const std::string good = Written(*source);
    const auto section = [](uint16_t part) { return RynSectionChunkName(0x0001, part); };
    // The result is what the load returns, and the problem is the code left in the load problem. A
    // problem of -1 means that code is not compared.
    struct Case {
        const char* name;
        std::function<void(CKepArchive&, SectionList&)> edit;
        int result;
        int problem;
    };
    // Edits rely on the order of the chunks: the song chunk is at 0, the staff at 2, chords at 3,
    // scales at 4, and the sections start at 5. So resize(5) removes the sections and keeps
    // everything before them, while resize(1) leaves the song chunk alone.
    const Case cases[] = {
        {"wrong type", [](CKepArchive& a, SectionList&) { SetHeader(a, "vrt", 0); }, 6281, -1},
        {"only the song chunk", [](CKepArchive&, SectionList& s) { s.resize(1); }, 6283, 102},
        {"no song chunk", [](CKepArchive&, SectionList& s) { s.erase(s.begin()); }, 6283, 101},
        {"staff misnamed", [](CKepArchive&, SectionList& s) { s[2].first = "staff"; }, 6283, 103},
        {"chords missing", [](CKepArchive&, SectionList& s) { s.erase(s.begin() + 3); }, 6283, 104},
        {"scales missing", [](CKepArchive&, SectionList& s) { s.erase(s.begin() + 4); }, 6283, 105},
        {"chunk left over", [](CKepArchive&, SectionList& s) { s.emplace_back("Extra", KepStringMap{}); }, 6283, 106},
        {"sections missing", [](CKepArchive&, SectionList& s) { s.resize(5); }, 6283, 107},
        {"style flag", [](CKepArchive& a, SectionList&) { SetHeader(a, "vry", 0); }, 6283, 108},
        {"encrypt flag", [](CKepArchive& a, SectionList&) { SetHeader(a, "vrs", 1); }, 6283, 109},
        {"lower-case chunk name",
            [&](CKepArchive&, SectionList& s) {
                // Renaming in place keeps the chunk's position and content, so the letter case of
                // its name is the only difference the reader can object to.
                for (auto& entry : s) {
                    if (entry.first == section(0))
                        entry.first = "00010000x";
                }
            },
            6283, 801},
        {"bad segment text",
            [&](CKepArchive&, SectionList& s) {
                // The chunk itself stays well formed and correctly named; only the text under this
                // key is unreadable, so the failure has to come from parsing the segment.
                for (auto& entry : s) {
                    if (entry.first == section(0))
                        entry.second["000"] = "zz,zz|!";
                }
            },
            6283, 801},
        {"track shorter than the bars",
            [&](CKepArchive&, SectionList& s) {
                // The rfind at position 0 is a starts-with test, which picks the other chunks of
                // the same section. The size check leaves chunks with a single entry alone and
                // keeps std::prev off an empty map.
                for (auto& entry : s) {
                    if (entry.first != section(0) && entry.first.rfind("0001", 0) == 0 && entry.second.size() > 1)
                        entry.second.erase(std::prev(entry.second.end()));
                }
            },
            6283, 803},
    };
    for (const Case& c : cases) {
        auto song = NewSong();
        // The source has no such title, so a load that fails halfway after replacing the credits
        // would show up in the bytes written below.
        song->GetCredits().SetTitle("Kept");
        const std::string before = Written(*song);
        EXPECT_EQ(ReadInto(*song, Rewritten(good, c.edit)), c.result) << c.name;
        if (c.problem != -1) {
            EXPECT_EQ(RynGetLoadProblem().code, c.problem) << c.name;
        }
        // Comparing the whole output covers everything a save holds, not just the title.
        EXPECT_EQ(Written(*song), before) << c.name;
    }
}

TEST(SongFileTest, TruncatedFilesNeverChangeTheSong)
{
    auto source = NewSong();
    source->GetCredits().SetTitle("Source");
    const std::string good = Written(*source);
    auto song = NewSong();
    song->GetCredits().SetTitle("Kept");
    const std::string before = Written(*song);
    // The cuts run 0, 7, 14 and so on, beginning with an empty file and always stopping short of
    // the full length. One song serves for all of them, so a change left behind by one cut would
    // also be seen at the next.
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        const int result = ReadInto(*song, good.substr(0, cut));
        if (result == 0) {
            // A cut that happens to end cleanly after a whole section can only read as the source.
            EXPECT_EQ(song->GetCredits().GetTitle(), "Source") << cut;
            // The accepted read replaced the song, so its former content is loaded again; without
            // this, the comparison for the next rejected cut would fail.
            ASSERT_EQ(ReadInto(*song, before), 0);
            continue;
        }
        EXPECT_EQ(Written(*song), before) << cut;
    }
}

} // namespace

namespace {

// Binary mode keeps line endings as they are on disk, which byte comparison needs. A file that
// cannot be opened gives an empty string rather than an error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string DataPath(const std::string& name)
{
    return (std::filesystem::path(KES_TEST_DATA) / "document" / name).string();
}

// Compares with the kept file; a difference writes the new bytes beside it for a person to look at.
void ExpectGolden(const std::string& bytes, const std::string& name)
{
    const std::string path = DataPath(name);
    const std::string golden = Slurp(path);
    // A kept file that does not exist reads as empty and so lands here too. The failure is not
    // fatal, so the caller goes on and one run can write the new bytes for several files.
    if (golden != bytes) {
        std::ofstream(path + ".actual", std::ios::binary) << bytes;
        ADD_FAILURE() << name << " differs from the kept file; the new one is " << path << ".actual";
    }
}

// The title and credits are part of the kept files, so changing any text here makes those files
// differ.
std::unique_ptr<CRynSong> SmallSong(bool style, uint32_t protection)
{
    auto song = NewSong();
    if (style) {
        // The settings are reset first because the sections are then rebuilt from them. Protection
        // and credits are set afterwards, so the reset cannot undo them.
        song->GetSongSettings().ResetAsStyle();
        song->GetSections().Rebuild(song->GetSongSettings());
    }
    song->GetSongSettings().protectionFlags = protection;
    song->GetCredits().SetTitle(style ? "Small Style" : "Small Song");
    song->GetCredits().SetCreditText(kRynCreditMusic, "Ann");
    song->GetCredits().SetCreditText(kRynCreditLyrics, "Bob");
    song->GetCredits().SetCreditText(kRynCreditCopyright, "2026 Ann & Bob");
    return song;
}

TEST(SongFileTest, SmallSongsAndStylesMatchTheKeptFiles)
{
    struct Case {
        const char* file;
        bool style;
        uint32_t protection;
    };
    const Case cases[] = {
        {"small.vrs", false, 0},
        {"small.vry", true, 0},
        {"small-protected.vrs", false, RYN_PROTECT_PREVENT_COPY},
    };
    for (const Case& c : cases) {
        auto song = SmallSong(c.style, c.protection);
        const std::string bytes = Written(*song);
        ExpectGolden(bytes, c.file);
        auto again = NewSong();
        // Reads the kept file rather than the bytes just written, so files already on disk are
        // shown to open and to save again unchanged.
        ASSERT_EQ(ReadInto(*again, Slurp(DataPath(c.file))), 0) << c.file;
        EXPECT_EQ(again->IsStyle(), c.style);
        EXPECT_EQ(Written(*again), bytes) << c.file;
    }
}

} // namespace

namespace {

// Replaces the harmony in the first cell of a track. The array and the cell are copied, changed
// and handed back, and the cell keeps everything of the old one except fill mode and pattern. If
// the track is missing, the assertion leaves only this helper and the calling test runs on.
void SetHarmony(CRynSection& section, uint16_t trackId, uint32_t pattern)
{
    const int track = section.FindTrack(trackId);
    ASSERT_GE(track, 0);
    std::unique_ptr<CRynSegmentArray> array = section.GetTrackArray(track)->CreateLike();
    array->CopyFrom(*section.GetTrackArray(track));
    std::unique_ptr<CRynSegment> cell = array->CreateSegment();
    cell->Copy(*array->GetAt(0), true);
    cell->SetFillMode(CRynSegment::kFillEvents);
    cell->SetPattern(pattern);
    array->SetAt(0, *cell);
    section.SetTrackArray(track, *array);
}

TEST(SongFileTest, ChordTypesTheSongUsesTravelWithIt)
{
    auto song = NewSong();
    CRynSection& section = *song->GetSections().GetAt(0);
    SetHarmony(section, 0x0100, 0x89000006); // F major
    EXPECT_TRUE(song->UpdateFormulaSets());
    // The pattern set above is 0x89000006, while the formula is looked up as 0x89000000, without
    // the low 6.
    EXPECT_NE(song->GetSongFormulas(true).FindById(0x89000000), nullptr);
    const std::string bytes = Written(*song);
    auto again = NewSong();
    ASSERT_EQ(ReadInto(*again, bytes), 0) << RynGetLoadProblem().code;
    EXPECT_EQ(Written(*again), bytes);
}

} // namespace

namespace {

// The chunks of a written song by name; the song chunk's parts as a set, in the order read.
struct Chunks {
    // Keyed by name, so comparing two of these ignores the order of the chunks in the file.
    std::map<std::string, KepStringMap> byName;
    std::vector<std::string> parts;
};

Chunks ChunksOf(const std::string& bytes)
{
    CMemoryFile file(bytes);
    CKepArchive archive("Vorlane Archive");
    EXPECT_EQ(archive.Read(file, 0), 0);
    Chunks chunks;
    for (int i = 0; i < archive.GetSectionCount(); ++i) {
        KepStringMap map = archive.GetSectionMap(i);
        if (i == 0) {
            // Counting stops at the first missing number: with Part0, Part1 and Part2 present,
            // three are taken. They are removed from the map so that the rest of the song chunk
            // can be compared without regard to part order.
            for (int p = 0; map.count("Part" + std::to_string(p)) != 0; ++p) {
                chunks.parts.push_back(map.at("Part" + std::to_string(p)));
                map.erase("Part" + std::to_string(p));
            }
        }
        chunks.byName[archive.GetSectionName(i)] = map;
    }
    return chunks;
}

std::vector<uint16_t> PartIds(const CRynSong& song)
{
    std::vector<uint16_t> ids;
    const CRynSongParts& parts = song.GetSongSettings().GetParts();
    for (int i = 0; i < parts.GetCount(); ++i)
        ids.push_back(parts.GetAt(i)->trackId);
    return ids;
}

// A note (or drum beat) in the first cell of every note track, so each track has music of its own.
void PutMusic(CRynSong& song)
{
    CRynSection& section = *song.GetSections().GetAt(0);
    CRynSegmentEvent e;
    for (int track = 0; track < section.GetTrackCount(); ++track) {
        const int32_t kind = RynTrackKind(section.GetTrackId(track));
        if (kind != 4 && kind != 5)
            continue;
        std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
        cell->Copy(*section.GetSegment(track, 0), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        // The pitch depends on the track, 40 for track 0 and 43 for track 3, so music that ended
        // up on the wrong track would change the chunks.
        const int pitch = 40 + track;
        cell->Insert(0, kind == 4 ? e.MakeNote(144, pitch, 100) : e.MakeDrumBeat(144, pitch, 100), false);
        section.SetSegment(track, 0, *cell);
    }
}

// True when the layout positions never go down from one part to the next; an empty list counts as
// ordered.
bool InLayoutOrder(const CRynSong& song)
{
    int previous = -1;
    for (const uint16_t id : PartIds(song)) {
        const int index = song.GetSongSettings().FindLayoutTrack(id);
        if (index < previous)
            return false;
        previous = index;
    }
    return true;
}

// Whatever order of tracks a song gets (a new song takes its style's list, the track choice,
// Exchange Tracks and import pick tracks, and files from earlier saves hold any order), what
// a save writes opens again with the same tracks and music.
TEST(SongFileTest, EveryTrackOrderSavesAndOpensEqual)
{
    const std::vector<std::vector<uint16_t>> orders = {
        {0x0100, 0x0400, 0x0500},
        {0x0500, 0x0402, 0x0200, 0x0100, 0x0300, 0x0401, 0x0400, 0x0600},
        {0x0400, 0x0401, 0x0100, 0x0200, 0x0402, 0x0500},
        {0x0600, 0x0200, 0x0300, 0x0100},
    };
    for (const std::vector<uint16_t>& order : orders) {
        for (const bool stored : {false, true}) {
            // The id is printed in decimal, so the order starting with 0x0100 appears as 256. The
            // four orders start with different ids, which keeps the traces apart.
            SCOPED_TRACE(std::string(stored ? "stored in" : "chosen in") + " order " + std::to_string(order.front()));
            auto song = NewSong();
            CRynSongSettings& settings = song->GetSongSettings();
            settings.CreateLayoutParts(order);
            if (stored) {
                // Parts standing in the very order given, as an earlier save could write them.
                for (size_t i = 0; i < order.size(); ++i)
                    settings.GetParts().Move(settings.GetParts().Find(order[i]), int(i));
                // Each move puts one id at its final place and finds it at or behind that place,
                // so the places already filled are not disturbed.
                ASSERT_EQ(PartIds(*song), order);
            }
            // The section has to take up the new parts before music is put in, because the music
            // goes to the tracks the section has at that moment.
            song->GetSections().RefreshSection(0, settings, KEP_NONE, nullptr);
            PutMusic(*song);
            const std::string bytes = Written(*song);

            auto opened = NewSong();
            ASSERT_EQ(ReadInto(*opened, bytes), 0) << RynGetLoadProblem().code;
            EXPECT_TRUE(InLayoutOrder(*opened));
            const CRynSection& section = *opened->GetSections().GetAt(0);
            ASSERT_EQ(section.GetTrackCount(), int(order.size()));
            for (int track = 0; track < section.GetTrackCount(); ++track)
                EXPECT_EQ(section.GetTrackId(track), PartIds(*opened)[size_t(track)]);
            // Opening may put the parts into layout order, so they are compared as multisets,
            // while all other content has to match chunk by chunk.
            const Chunks before = ChunksOf(bytes);
            const Chunks after = ChunksOf(Written(*opened));
            EXPECT_EQ(after.byName, before.byName);
            EXPECT_EQ(std::multiset<std::string>(after.parts.begin(), after.parts.end()),
                      std::multiset<std::string>(before.parts.begin(), before.parts.end()));
            if (!stored) {
                EXPECT_EQ(after.parts, before.parts) << "a song made in layout order keeps it";
            }
        }
    }
}

} // namespace
