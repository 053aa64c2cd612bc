#include "ShippedLibrary.h"

#include "framework/foundation/KepMidiStream.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/MulDiv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace {
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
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
        EXPECT_TRUE(numbers.insert(number).second) << "topic number " << number << " twice";
        std::string title;
        ASSERT_TRUE(topics.FormatTopicTitle(title, number, 0));
        EXPECT_FALSE(title.empty()) << number;
        // A tutorial heading is numbered in hundreds, and its topics follow it.
        if (topics.IsTutorialTopic(i)) {
            EXPECT_EQ(number % 100, 0) << title;
        } else if (number >= 100) {
            EXPECT_EQ(topics.GetTopicNumber(topics.GetTutorialStart(i)), number / 100 * 100) << title;
        }
        std::string text;
        EXPECT_TRUE(topics.LoadTopicText(text, number)) << title;
    }
}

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
        std::istringstream spots(entry.substr(name.size()));
        std::string spot;
        while (std::getline(spots, spot, '|')) {
            if (spot.empty())
                continue;
            const auto sound = static_cast<uint16_t>(std::atoi(spot.substr(spot.rfind(',') + 1).c_str()));
            EXPECT_TRUE(topics.IsNoteListSound(sound)) << name << " plays sound " << sound;
            CKepMidiStream stream;
            ASSERT_TRUE(topics.LoadSoundTrack(stream, sound, 16383, 20, 0, 1)) << sound;
            EXPECT_GT(stream.GetBufferSize(), 0u) << sound;
            heard.insert(sound);
        }
    }
    KepBitmap marker;
    KepSize size;
    EXPECT_TRUE(topics.LoadHotSpotBitmap(size, marker, false));
    EXPECT_TRUE(topics.LoadHotSpotBitmap(size, marker, true));
    EXPECT_EQ(size, (KepSize{16, 16}));
}
