/*
 * Checks the contents of the built tutorials library rather than the manager's own logic. Three of
 * the tests read it through the shared ShippedTopics() manager: they go over the topic numbers and
 * texts, follow picture lines to the image entries and from there to the sounds of their hot
 * spots, and lay out the topics with a recording device. The remaining test writes shortened
 * copies of the file and makes a manager of its own for each, so the shared one is untouched.
 */
#include "ShippedLibrary.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/core/MulDiv.h"
#include "platform/vrtheory/KepTheoryLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // Blank lines inside the text are kept, but the line feed that ends it adds no empty line
    // after the last.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(ShippedTutorials, TheLibraryLoadsWithUniqueTopicNumbersAndACover)
{
    const CKepTopicManager& topics = ShippedTopics();
    ASSERT_TRUE(topics.HasLibrary()) << ShippedLibraryPath();
    ASSERT_GT(topics.GetTopicCount(), 1);
    EXPECT_EQ(topics.GetTopicNumber(0), 0);
    EXPECT_TRUE(topics.IsTopLevelTopic(0));
    std::set<int32_t> numbers;
    for (int32_t i = 0; i < topics.GetTopicCount(); ++i) {
        const int32_t number = topics.GetTopicNumber(i);
        // insert reports false in second when the number is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(numbers.insert(number).second) << "topic number " << number << " twice";
        std::string title;
        ASSERT_TRUE(topics.FormatTopicTitle(title, number, 0));
        EXPECT_FALSE(title.empty()) << number;
        // A tutorial heading is numbered in hundreds, and its topics follow it.
        if (topics.IsTutorialTopic(i)) {
            EXPECT_EQ(number % 100, 0) << title;
        } else if (number >= 100) {
            // For topic 105 the heading must be 105 / 100 * 100 = 100. Topics numbered 1 to 99
            // that are no tutorials are held to neither rule.
            EXPECT_EQ(topics.GetTopicNumber(topics.GetTutorialStart(i)), number / 100 * 100) << title;
        }
        std::string text;
        // Loading fails for an empty text as well, so a topic with a title but no text is caught
        // here.
        EXPECT_TRUE(topics.LoadTopicText(text, number)) << title;
    }
}

namespace {
// The recorded sounds handed to the sound output.
std::vector<std::string>& ShippedWaves()
{
    // The wave player below captures nothing, so it reaches the list through this static.
    static std::vector<std::string> waves;
    return waves;
}
} // namespace

TEST(ShippedTutorials, EveryPictureAndEverySoundATopicNamesExistsAndPlays)
{
    const CKepTopicManager& topics = ShippedTopics();
    std::set<std::string> shown;
    for (int32_t i = 0; i < topics.GetTopicCount(); ++i) {
        std::string text;
        topics.LoadTopicText(text, topics.GetTopicNumber(i));
        for (const std::string& line : Lines(text)) {
            if (line.empty() || (line[0] != '@' && line[0] != '\xA9'))
                continue;
            const std::string name = line.substr(1);
            KepBitmap bitmap;
            KepSize size;
            EXPECT_TRUE(topics.LoadImageBitmap(bitmap, size, name)) << "topic " << topics.GetTopicNumber(i) << ": " << name;
            shown.insert(name);
        }
    }
    std::set<uint16_t> heard;
    for (int32_t i = 0; i < topics.GetImageCount(); ++i) {
        std::string entry;
        ASSERT_TRUE(topics.LoadImageEntry(entry, i));
        const std::string name = entry.substr(0, entry.find('|'));
        EXPECT_TRUE(shown.count(name) > 0) << "picture " << name << " is shown by no topic";
        // The rest of the entry starts with the '|' after the name, so the first piece is empty
        // and gets skipped. An entry with no '|' is all name and has no spots.
        std::istringstream spots(entry.substr(name.size()));
        std::string spot;
        while (std::getline(spots, spot, '|')) {
            if (spot.empty())
                continue;
            // The sound is the number after the last comma: "4,5,12" gives 12. It is narrowed to
            // 16 bits, the width in which the manager keeps sound numbers.
            const auto sound = static_cast<uint16_t>(std::atoi(spot.substr(spot.rfind(',') + 1).c_str()));
            heard.insert(sound);
            if (!topics.IsNoteListSound(sound)) {
                // A recording: a WAVE file goes to the sound output.
                ShippedWaves().clear();
                // The bytes are copied into a string, so the checks below do not depend on how
                // long the view stays valid.
                CKepTopicManager::SetWavePlayer([](std::string_view wave) { ShippedWaves().emplace_back(wave); });
                topics.PlayWaveSound(sound);
                // The player is shared by all managers, so it is taken out again before another
                // test can reach it.
                CKepTopicManager::SetWavePlayer(nullptr);
                ASSERT_EQ(ShippedWaves().size(), 1u) << name << " plays sound " << sound;
                const std::string& wave = ShippedWaves()[0];
                // A plain WAVE header takes 44 bytes, so a file must be longer to hold sound. The
                // size is tested first, which keeps both compares in range.
                EXPECT_TRUE(wave.size() > 44 && wave.compare(0, 4, "RIFF") == 0 && wave.compare(8, 4, "WAVE") == 0) << sound;
                continue;
            }
            CKepMidiStream stream;
            ASSERT_TRUE(topics.LoadSoundTrack(stream, sound, 16383, 20, 0, 1)) << sound;
            EXPECT_GT(stream.GetBufferSize(), 0u) << sound;
        }
    }
    KepBitmap marker;
    KepSize size;
    EXPECT_TRUE(topics.LoadHotSpotBitmap(size, marker, false));
    EXPECT_TRUE(topics.LoadHotSpotBitmap(size, marker, true));
    EXPECT_EQ(size, (KepSize{16, 16}));
}

// A library cut short (an interrupted copy) counts as a missing one: the program goes on
// without tutorials instead of ending as the loader reads past the file's end.
TEST(ShippedTutorials, ALibraryCutShortIsTakenForAMissingOne)
{
    std::ifstream in(ShippedLibraryPath(), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Above 8192 bytes, the three lengths below are real cuts and all differ, as half the file is
    // then at least 4096.
    ASSERT_GT(whole.size(), 8192u);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kes-damaged-theory";
    std::filesystem::create_directories(folder);
    for (const size_t kept : {size_t(100), size_t(3000), whole.size() / 2}) {
        SCOPED_TRACE(kept);
        const std::filesystem::path cut = folder / ("libVrtheory-" + std::to_string(kept) + ".so");
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the load on the next line.
        std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(kept));
        const KepTheoryExports exports = KepLoadTheoryLibraryFile(cut.string());
        EXPECT_EQ(exports.getNumTopics, nullptr);
        CKepTopicManager topics(exports);
        EXPECT_EQ(topics.GetTopicCount(), 0);
    }
    // The loop uses EXPECT and not ASSERT, so a failed check still gets here and the folder is
    // removed.
    std::filesystem::remove_all(folder);
}

TEST(ShippedTutorials, EveryTopicParsesWithTheDrawer)
{
    const CKepTopicManager& topics = ShippedTopics();
    CKepTopicDrawer drawer;
    drawer.SetSource(&topics, true, 2);
    const KepLogFont fonts[3];
    const KepColor colours[3] = {};
    const int percents[3] = {100, 100, 100};
    drawer.SetupFonts(false, 1280, 1024, fonts, colours, percents);
    KepRecordingDC dc;
    for (int32_t i = 0; i < topics.GetTopicCount(); ++i) {
        const int32_t number = topics.GetTopicNumber(i);
        SCOPED_TRACE("topic " + std::to_string(number));
        std::string text;
        topics.LoadTopicText(text, number);
        for (const std::string& line : Lines(text)) {
            // Bold runs are closed within their paragraph; "**" is a literal star.
            size_t stars = 0;
            // "*a*" counts two stars and "a**b" none. Of three in a row the first two make a
            // literal star and the third counts.
            for (size_t at = 0; at < line.size(); ++at) {
                if (line[at] == '*' && at + 1 < line.size() && line[at + 1] == '*')
                    ++at;
                else if (line[at] == '*')
                    ++stars;
            }
            EXPECT_EQ(stars % 2, 0u) << line;
            EXPECT_NE(line.rfind("#topic", 0), 0u) << line;
        }
        // The topic is set before the layout, and the layout is confirmed before its lines are
        // read.
        drawer.SetTopic(number, topics.IsTutorialTopic(i));
        drawer.Layout(dc, 700);
        ASSERT_TRUE(drawer.IsLaidOut());
        const auto& lines = drawer.GetLines();
        for (size_t l = 0; l < lines.size(); ++l) {
            if (lines[l]->kind == 3) {
                EXPECT_GE(lines[l]->picture, 0) << "a picture that does not show";
            }
            // Every inset box opens and closes with an empty '>' line, which carries its edge.
            const bool inset = lines[l]->kind == 2;
            const bool before = l > 0 && lines[l - 1]->kind == 2;
            const bool after = l + 1 < lines.size() && lines[l + 1]->kind == 2;
            // An inset line without an inset neighbour on both sides is an edge of its box. At the
            // ends of the topic the missing neighbour counts as not inset, so a box there is
            // checked too.
            if (inset && (!before || !after)) {
                EXPECT_TRUE(lines[l]->runs.empty()) << "an inset box's first or last line has text";
            }
        }
    }
}
