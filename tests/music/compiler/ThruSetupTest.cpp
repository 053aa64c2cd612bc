/*
 * Checks that part settings turn into packed MIDI words and can be read back. Events builds each
 * input state from event kernels, RynPackThruSetup turns that state and a stored one into words,
 * and RynReadThruSetup fills a new state from the words.
 */
#include "framework/foundation/KepEventState.h"
#include "music/compiler/RynThruSetup.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

CKepEventState Events(std::initializer_list<const CKepEventKernel*> kernels)
{
    CKepEventState state(false);
    for (const CKepEventKernel* k : kernels)
        state.SetEvent(k);
    return state;
}

TEST(ThruSetup, PacksChannelMessagesAndReadsThemBack)
{
    CRynMusicEvent a;
    CRynMusicEvent b;
    CRynMusicEvent c;
    // The list holds all three pointers before Events runs, so each setting has its own event
    // object.
    const CKepEventState events = Events({a.SetVoice(33), b.SetReverb(70), c.SetMarker("not sent")});
    CRynMusicEvent d;
    const CKepEventState stored = Events({d.SetBendLimits(7, 0)});
    std::vector<uint32_t> words;
    RynPackThruSetup(words, events, &stored);
    ASSERT_GE(words.size(), 3u);
    // Program change: two bytes only. Reverb: controller 91.
    EXPECT_EQ(words[0], 0x21C0u);
    // The status is in the low byte: 0x465BB0 is status B0, controller 5B, value 46, which is 70.
    EXPECT_EQ(words[1], 0x465BB0u);
    // The stored bend range comes last, as RPN 0 messages.
    EXPECT_NE(std::find(words.begin() + 2, words.end(), 0x0706B0u), words.end());

    CKepEventState back(false);
    RynReadThruSetup(back, words);
    EXPECT_EQ(back.GetByte(RYN_MUSIC_VOICE, 0), 33);
    EXPECT_EQ(back.GetByte(RYN_MUSIC_REVERB, 0), 70);
    ASSERT_NE(back.Find(RYN_MUSIC_BEND_LIMITS), nullptr);
    EXPECT_EQ(back.Find(RYN_MUSIC_BEND_LIMITS)->GetByte(0), 7);

    // A list with its own bend range is sent without the stored one.
    CRynMusicEvent e;
    const CKepEventState own = Events({e.SetBendLimits(2, 0)});
    RynPackThruSetup(words, own, &stored);
    // Controller 6 carries the range: 07 was the stored one, 02 is the list's own.
    EXPECT_EQ(std::find(words.begin(), words.end(), 0x0706B0u), words.end());
    EXPECT_NE(std::find(words.begin(), words.end(), 0x0206B0u), words.end());
}

} // namespace
