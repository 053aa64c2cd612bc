#include "app/product/DisplaySettings.h"
#include "app/product/SongSettings.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynIconVariantSink.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The icon manager's side: which variant each icon was given.
class Icons : public CRynIconVariantSink {
public:
    void SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant) override
    {
        for (int i = 0; i < count; ++i)
            variants[iconIds[i]] = variant;
    }
    std::map<uint32_t, uint32_t> variants;
};

} // namespace

TEST(PartIconColours, EachPartsIconTakesItsDisplayElementsColour)
{
    CSongSettings song;
    CDisplaySettings display;
    display.Init(0, 0);
    const RynPartRecord& drums = *song.GetParts().GetAt(song.GetParts().GetCount() - 1);
    display.GetElement(song.GetPartColourId(drums.trackId))->SetColor(0x123456);

    Icons icons;
    song.ColourPartIcons(icons, display);
    // Every part's icon is coloured; parts of one icon leave it in the last one's colour.
    std::map<uint32_t, uint32_t> expected;
    for (int i = 0; i < song.GetParts().GetCount(); ++i) {
        const uint16_t trackId = song.GetParts().GetAt(i)->trackId;
        expected[song.GetPartIconId(trackId)] = display.GetColor(song.GetPartColourId(trackId));
    }
    EXPECT_EQ(icons.variants, expected);
    EXPECT_EQ(icons.variants.at(song.GetPartIconId(drums.trackId)), 0x123456u);
}
