/*
 * Loads a set of strings by id and compares each one whole with its expected text. In the lists a
 * '|' parts the entries, so a change in their order or number fails just as a change of wording
 * does.
 */
#include "platform/resources/KepResources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The music layer builds its names, captions and messages from these strings of the
// program, so each must be there with the text it expects.
TEST(MusicTexts, EveryNameListAndFormatIsInTheStringTable) {
    const struct {
        uint32_t id;
        // Two adjacent literals form one string, so a text broken over two lines must keep its '|'
        // at the break. The repeated "Dynamic" in 10293 holds two places in the list; dropping one
        // would shift the names after it.
        const char* text;
    } cases[] = {
        {10240, "scale type|Scale Type|chord type|Chord Type"},
        {10262, "Continue|Truncate|Retrigger"},
        {10269, "scale|Scale|chord|Chord"},
        {10285, "Control|Chord|Rhythm|Scale|Melody|Drums|Lyrics"},
        {10286, "Chord|Strum Chord|Slide Chord|Vibrato Chord|Bend Chord|Human Chord|Sustain Chord"},
        {10288, "Drum Beat|Drum Roll"},
        {10292, "Flat|Rise|Fall|Peak|Valley|Human"},
        {10293, "Location|Type|Duration|Velocity|Note,Drum|Low Tone|High Tone|Dynamic|Dynamic|Dyn Depth|Timing|Text|"
                "Equalize|EQ Depth|Interval|Slide Rate|Bend Limit|Precision|Sustain"},
        {10295, "Note|Note Roll|Dynamic Note|Slide Note|Vibrato Note|Bend Note|Sustain Note"},
        {10314, "Music Event|Voice Bank|Voice|Reverb|Chorus|Auto Sustain|Change Mode|Repeat Mode|Portamento|"
                "Porta Speed|Bend Limit"},
        {10350, "   Tick   Event      Params             Comment"},
        {10430, "Text"},
        {10440, "Flat|High|Low|Mid|Outer|Human"},
        {10483, "Interval %s %s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KepLoadString(c.id), c.text) << c.id;
}

}  // namespace
