// The keyboard pictures of the tutorials against the lessons that show them: the notes a
// picture names are spelled as its caption and the paragraph above it spell them, and the
// names under the keys stay apart.
#include "ShippedLibrary.h"

#include "content/tutorials/maker/Examples.h"
#include "music/tutorials/topics/KepTopicManager.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

int PitchClass(const std::string& name)
{
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};
    int pitch = kSteps[name[0] - 'A'];
    if (name.size() > 1)
        pitch += name[1] == '#' ? 1 : -1;
    return (pitch + 12) % 12;
}

bool IsBlackKey(int pitch)
{
    const int pc = pitch % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// The paragraph each picture stands under, by the picture's name.
std::map<std::string, std::string> TextAbovePictures()
{
    std::map<std::string, std::string> above;
    const CKepTopicManager& topics = ShippedTopics();
    for (int32_t i = 0; i < topics.GetTopicCount(); ++i) {
        std::string text;
        topics.LoadTopicText(text, topics.GetTopicNumber(i));
        std::istringstream in(text);
        std::string line;
        std::string paragraph;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && (line[0] == '@' || line[0] == '\xA9'))
                above[line.substr(1)] = paragraph;
            else if (!line.empty())
                paragraph = line;
        }
    }
    return above;
}

} // namespace

TEST(ShippedTutorials, KeyboardPicturesSpellTheirNotesAsTheirLessonsDo)
{
    const std::map<std::string, std::string> above = TextAbovePictures();
    // A note with a sharp or a flat, standing as a word of its own ("G#", "Bb", not "Bbm7").
    const std::regex note("(^|[^A-Za-z#])([A-G][#b])(?![A-Za-z0-9#])");
    for (const Example& example : TutorialExamples()) {
        if (example.kind != Example::kKeyboard)
            continue;
        SCOPED_TRACE(example.name);
        const auto text = above.find(example.name);
        ASSERT_NE(text, above.end()) << "no lesson shows the picture";
        const std::string words = example.caption + " " + text->second;
        for (auto it = std::sregex_iterator(words.begin(), words.end(), note); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[2];
            for (size_t k = 0; k < example.keys.size(); ++k) {
                if (example.keys[k] % 12 == PitchClass(name))
                    EXPECT_EQ(example.labels[k], name) << "the key the lesson calls " << name;
            }
        }
        // Under the keyboard, labels in one row lie at least a white key apart.
        const std::vector<int> rows = KeyLabelRows(example);
        ASSERT_EQ(rows.size(), example.keys.size());
        std::map<int, std::vector<int>> placesByRow;
        for (size_t k = 0; k < example.keys.size(); ++k) {
            int whites = 0;
            for (int below = example.low; below < example.keys[k]; ++below)
                whites += IsBlackKey(below) ? 0 : 1;
            placesByRow[rows[k]].push_back(IsBlackKey(example.keys[k]) ? 2 * whites : 2 * whites + 1);
        }
        for (auto& [row, places] : placesByRow) {
            std::sort(places.begin(), places.end());
            for (size_t k = 1; k < places.size(); ++k)
                EXPECT_GE(places[k] - places[k - 1], 2) << "two labels run together in row " << row;
        }
    }
}
