/*
 * Tests the groups that describe appearance: display elements, layout placements, print formats,
 * page margins and footers, titles and topics. Each test builds an initialised group, feeds it key
 * and text pairs through ReadFromMap, and checks both the result and the state left behind.
 * Several also write a group to a map to fix the exact text form. Image lookups go through
 * process-wide hooks, which the fixture clears after every test, and the variant given to Init
 * decides which elements or footers a group has.
 */
#include "FrameworkGroupTables.h"
#include "tests/support/AssertCapture.h"

#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepPageSettings.h"
#include "framework/settings/KepSettingsHooks.h"
#include "framework/settings/KepTopicSettings.h"

#include <gtest/gtest.h>

namespace {

class KepPresentationGroupsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterFrameworkGroupTables(); }
    // The hooks are shared by the whole process, so a test's image lookups would otherwise stay in
    // force for the next test.
    void TearDown() override { KepSetSettingsHooks({}); }
};

// The variant passes straight to Init; for format and page settings it changes which elements and
// footers are available.
template <class T>
std::unique_ptr<T> Make(uint16_t variant = 0)
{
    auto settings = std::make_unique<T>();
    settings->Init(variant, 0);
    return settings;
}

} // namespace

TEST_F(KepPresentationGroupsTest, DisplayElementsStartFromTheirDefinitions)
{
    auto display = Make<CKepDisplaySettings>();
    ASSERT_EQ(display->Elements().size(), 8u);
    const CKepDisplayElement* title = display->GetElement(106);
    EXPECT_EQ(title->GetFace(), "Verdana");
    EXPECT_TRUE(title->IsBold());
    EXPECT_EQ(display->GetElement(103)->GetFace(), "Tahoma");
    // No hooks are installed in this test, so element 104 gets no image and falls back on its
    // defined colour.
    EXPECT_EQ(display->GetColor(104), 0xEEFFFFu); // no image library: the colour
    EXPECT_EQ(display->GetElement(0), nullptr);
    EXPECT_EQ(CKepDisplaySettings::GetElementSample(107), "Inset");
    EXPECT_EQ(CKepDisplaySettings::GetElementName(999), "");
    // An element's font: its face, bold and italic; the caller sets the height.
    const KepLogFont inset = display->GetFont(107);
    EXPECT_EQ(inset.faceName, "Verdana");
    EXPECT_EQ(inset.weight, 400);
    EXPECT_EQ(inset.italic, 1);
    EXPECT_EQ(inset.height, 0);
    EXPECT_EQ(display->GetFont(106).weight, 700);
    {
        // Id 0 has no element. GetElement answers null for it quietly, while GetFont and GetColor
        // each raise a fault.
        AssertCapture capture;
        display->GetFont(0);
        display->GetColor(0);
        EXPECT_EQ(capture.Count(), 2u);
    }

    KepStringMap map;
    display->WriteToMap(map);
    // Six fields separated by tabs: the face comes first, the bold flag second, the colour in hex
    // fifth and the image last.
    EXPECT_EQ(map.at("Item106"), "Verdana\t1\t0\t0\t800000\t0");
    auto copy = Make<CKepDisplaySettings>();
    // Makes the copy differ beforehand, so the equality below shows that reading replaced the
    // colour.
    copy->GetElement(101)->SetColor(0x123456);
    ASSERT_TRUE(copy->ReadFromMap(map));
    EXPECT_EQ(copy->Elements(), display->Elements());
}

TEST_F(KepPresentationGroupsTest, DisplayRejectsUnusableElementTexts)
{
    KepSettingsHooks hooks;
    // Image 7 is the one known image. A text naming 9 is refused, yet 0 is accepted although this
    // hook answers false for it, so 0 does not count as an unknown image.
    hooks.imageExists = [](uint16_t id) { return id == 7; };
    KepSetSettingsHooks(hooks);
    struct Case {
        const char* key;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        { "Item103", "Tahoma\t0\t0\t0\t800000", false }, // five fields
        { "Item103", "No Such Face Here\t0\t0\t0\t800000\t0", false },
        { "Item103", "DejaVu Sans\t0\t0\t0\t800000\t0", true },
        { "Item101", "\t0\t0\t0\t1000000\t0", false },
        { "Item101", "\t0\t0\t0\tFFFFFFFF\t0", true },
        { "Item101", "ignored\tx\tx\tx\t80\tx", true }, // fields the element lacks are not read
        { "Item104", "\t0\t0\t0\t0\t0", true },
        { "Item104", "\t0\t0\t0\t0\t9", false }, // unknown image
        { "Item104", "\t0\t0\t0\t0\t7", true },
        { "Item999", "junk", true }, // no such element: skipped
        { "Other", "junk", true },
    };
    for (const Case& c : cases) {
        auto display = Make<CKepDisplaySettings>();
        EXPECT_EQ(display->ReadFromMap({ { c.key, c.text } }), c.ok) << c.key << " " << c.text;
    }
}

// A background whose definition has an image takes the image as its default and keeps its
// colour; a text refused part way keeps what it read before the refusal.
TEST_F(KepPresentationGroupsTest, DisplayDefaultsSetOnlyWhatTheDefinitionHas)
{
    const KepDisplayElementDef* back = CKepDisplaySettings::GetElementDef(104);
    ASSERT_NE(back, nullptr);
    // Runs every check twice: with 7 the definition has an image as its default, with 0 it has
    // none and its colour 0xEEFFFF applies instead.
    for (const uint16_t contextImage : {uint16_t(7), uint16_t(0)}) {
        KepSettingsHooks hooks;
        // Element 104's definition asks for context 2; other contexts get no image.
        hooks.contextImage = [contextImage](uint16_t context) { return context == 2 ? contextImage : uint16_t(0); };
        hooks.imageExists = [](uint16_t id) { return id == 7; };
        KepSetSettingsHooks(hooks);
        CKepDisplayElement element;
        element.SetColor(0x123456);
        // Setting the defaults leaves 0x123456 alone when there is an image, and overwrites it
        // with 0xEEFFFF when there is none.
        element.SetFromDef(*back);
        EXPECT_EQ(element.GetId(), 104);
        EXPECT_EQ(element.GetImage(), contextImage);
        EXPECT_EQ(element.GetColor(), contextImage != 0 ? 0x123456u : 0xEEFFFFu) << contextImage;
        // A blank element that reads a good text becomes the definition's element.
        CKepDisplayElement blank;
        EXPECT_TRUE(blank.ReadText("\t0\t0\t0\t654321\t0", *back));
        EXPECT_EQ(blank.GetId(), 104);
        // The colour reads; the unknown image refuses the text.
        CKepDisplayElement read(104);
        // The refusal brings the defaults back over what was read. With image 7 they set only the
        // image, so the colour 0x654321 remains; without one they set the colour, so it is lost.
        EXPECT_FALSE(read.ReadText("\t0\t0\t0\t654321\t9", *back));
        EXPECT_EQ(read.GetImage(), contextImage);
        EXPECT_EQ(read.GetColor(), contextImage != 0 ? 0x654321u : 0xEEFFFFu) << contextImage;
        // A text refused before any field is read keeps nothing the element held: a new
        // element with the definition's defaults.
        CKepDisplayElement held(104);
        // Fills colour, image and face with values that must all be gone after the refusal.
        held.SetColor(0x123456);
        held.SetImage(7);
        held.SetFace("Held");
        // Five fields instead of six, so the text is refused before any field is read. With an
        // image the colour is 0, that of a new element, not the 0x123456 held before.
        EXPECT_FALSE(held.ReadText("\t0\t0\t0\t654321", *back));
        EXPECT_EQ(held.GetImage(), contextImage);
        EXPECT_EQ(held.GetColor(), contextImage != 0 ? 0u : 0xEEFFFFu) << contextImage;
        EXPECT_EQ(held.GetFace(), "");
    }
}

TEST_F(KepPresentationGroupsTest, LayoutChecksPlacementsAndNumbers)
{
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    // Values are hex, which is why 5A is 90 and fails against a limit of 80. The same placement,
    // 20000, is accepted for item 10100 and refused for 10102, because each item has its own set
    // of offered placements.
    const Case cases[] = {
        { "Item10101", "5A", false }, // 90 is above 80
        { "Item10101", "50", true }, // 80
        { "Item10100", "0", true },
        { "Item10100", "20000", true },
        { "Item10102", "20000", false }, // Right is not offered
        { "Item10102", "800000", true },
        { "Item20100", "0", false }, // not listed
        { "Item10100", "zz", false },
    };
    for (const Case& c : cases) {
        auto layout = Make<CKepLayoutSettings>();
        EXPECT_EQ(layout->ReadFromMap({ { c.key, c.value } }), c.ok) << c.key << "=" << c.value;
    }
    auto layout = Make<CKepLayoutSettings>();
    KepStringMap map;
    layout->WriteToMap(map);
    // Writing uses hex as well: 46 is the default 70, which the reset below restores.
    EXPECT_EQ(map, (KepStringMap { { "Item10100", "80000" }, { "Item10101", "46" }, { "Item10102", "10000" } }));
    layout->SetItem(10101, 77);
    // Item 10101 belongs to group 101, so its 77 is dropped.
    layout->ResetGroup(101);
    EXPECT_EQ(layout->GetItem(10101), 70u);

    KepLayoutChoices choices;
    // The second argument is a set of placement bits. 0x808000 has two bits and gives two texts;
    // 0x30000 also has two bits, but there are no choices for it.
    ASSERT_TRUE(layout->GetChoices(choices, 0x808000));
    EXPECT_EQ(choices.texts, (std::vector<std::string> { "Hide", "Show" }));
    EXPECT_FALSE(layout->GetChoices(choices, 0x30000));
}

TEST_F(KepPresentationGroupsTest, LayoutKeysNameAndReadItemIds)
{
    EXPECT_EQ(KepLayoutKey(10101), "Item10101");
    EXPECT_EQ(KepLayoutKey(0), "Item0");
    // Zero is the answer for a key that is not a layout item's, including a wrong prefix, a
    // missing number and a negative one.
    const std::pair<const char*, uint16_t> cases[] = {
        { "Item10102", 10102 },
        { "Item20400", 20400 },
        { "Item", 0 },
        { "Items10100", 0 },
        { "Elem10100", 0 },
        { "Item-5", 0 },
    };
    for (const auto& [key, id] : cases)
        EXPECT_EQ(KepParseLayoutKey(key), id) << key;
}

TEST_F(KepPresentationGroupsTest, FormatHoldsTheElementsOfItsReportKind)
{
    // The variant is the report kind: kind 1 has eight elements, kind 5 one and kind 0 none.
    EXPECT_EQ(Make<CKepFormatSettings>(1)->Elements().size(), 8u);
    EXPECT_EQ(Make<CKepFormatSettings>(5)->Elements().size(), 1u);
    EXPECT_TRUE(Make<CKepFormatSettings>(0)->Elements().empty());

    auto format = Make<CKepFormatSettings>(1);
    EXPECT_EQ(format->GetColor(102, true), 0x800000u);
    // After this read the colour of element 102 is 0 where it was 0x800000 a moment ago.
    ASSERT_TRUE(format->ReadFromMap({ { "Color", "0" } }));
    EXPECT_EQ(format->GetColor(102, true), 0u);
    EXPECT_EQ(format->GetColor(102, false), 0xFFFFFFu);

    KepStringMap map;
    Make<CKepFormatSettings>(1)->WriteToMap(map);
    // The face is written as hex bytes, 56 for V and 65 for e, so a comma in a face name could not
    // be taken for a field separator.
    EXPECT_EQ(map.at("Item101"), "56657264616E61,0,1,0,0,0,FFFFFF");
    // Each text spoils one field of the good one above: the fifth is 3 in the first, and the sixth
    // is 1000000, above FFFFFF, in the second.
    for (const char* bad : { "56657264616E61,0,1,0,3,0,FFFFFF", "56657264616E61,0,1,0,0,1000000,FFFFFF" }) {
        auto read = Make<CKepFormatSettings>(1);
        EXPECT_FALSE(read->ReadFromMap({ { "Item101", bad } })) << bad;
    }
    // A text read into a blank element makes it the definition's element.
    const KepPrintElementDef* def = CKepFormatSettings::GetElementDef(101);
    ASSERT_NE(def, nullptr);
    CKepPrintElement blank;
    EXPECT_TRUE(blank.ReadText(map.at("Item101"), *def));
    EXPECT_EQ(blank.GetId(), 101);
    EXPECT_EQ(blank, *format->GetElement(101));
    auto banner = Make<CKepFormatSettings>(1);
    EXPECT_FALSE(banner->ReadFromMap({ { "Item106", "56657264616E61,1,0,2,0,0,FFFFFF" } })); // alignment 2

    auto sized = Make<CKepFormatSettings>(1);
    // The expected heights are 5/4, 6/4, 4/5 and 4/6 of 40, the last rounded from 26.67 to 27;
    // step 0 leaves 40 as it is.
    const struct {
        int16_t step;
        int height;
    } steps[] = { { 1, 50 }, { -1, 32 }, { -2, 27 }, { 2, 60 }, { 0, 40 } };
    for (const auto& s : steps) {
        sized->GetElement(103)->SetSizeStep(s.step);
        EXPECT_EQ(sized->ScaleHeight(103, 40, 50), s.height) << s.step;
    }
}

TEST_F(KepPresentationGroupsTest, PageMarginsFootersAndPrintableAreas)
{
    auto page = Make<CKepPageSettings>(1);
    EXPECT_EQ(page->footerLeft, 101);
    EXPECT_EQ(page->footerRight, 102);
    EXPECT_EQ(page->CountFooterItems(), 2);
    EXPECT_EQ(page->GetFooter(true, false, false), page->footerCentre);
    for (const char* bad : { "4", "100", "x" })
        EXPECT_FALSE(page->ReadFromMap({ { "MarginT", bad } })) << bad;
    // C9 is hex for 201. Variant 1 does not offer that footer, so the read succeeds but the centre
    // is set to 0; variant 5 below keeps it.
    ASSERT_TRUE(page->ReadFromMap({ { "FooterC", "C9" } })); // Credits is not a tutorials footer
    EXPECT_EQ(page->footerCentre, 0);
    EXPECT_FALSE(page->ReadFromMap({ { "Mirror", "x" }, { "MarginT", "1" } }));

    auto sheet = Make<CKepPageSettings>(5);
    ASSERT_TRUE(sheet->ReadFromMap({ { "FooterC", "C9" }, { "Landscape", "1" } }));
    EXPECT_EQ(sheet->footerCentre, 201);
    EXPECT_TRUE(sheet->landscape);

    // 600 dpi, a page 8 x 10 inches printable.
    const KepPrinterMetrics printer { 4800, 6000, 600, 600 };
    auto rects = Make<CKepPageSettings>(1);
    // Set directly, so the range check in ReadFromMap does not apply.
    rects->marginLeft = 5;
    rects->marginTop = 30;
    rects->marginRight = 99;
    rects->marginBottom = 10;
    rects->mirror = true;
    rects->mirrorLeft = false;
    KepPageRect whole {}, odd {}, even {};
    rects->GetPageRects(whole, odd, even, printer);
    EXPECT_EQ(whole, (KepPageRect { 0, 0, 4800, 6000 }));
    // 30 mm: 25 x 2 x 600 / 51 = 588; 10 mm: 117; 99 mm is limited to a third.
    EXPECT_EQ(odd, (KepPageRect { 0, 588, 4800 - 1600, 6000 - 117 }));
    // With mirror on and mirrorLeft off, the top and bottom margins change places on even pages
    // while left and right stay.
    EXPECT_EQ(even, (KepPageRect { 0, 117, 4800 - 1600, 6000 - 588 }));
    int maxH = 0, maxV = 0;
    // A third of each side at 25.5 millimetres to the inch: 8 x 25.5 / 3 = 68 and 10 x 25.5 / 3 =
    // 85.
    KepGetMaxMargins(maxH, maxV, printer);
    EXPECT_EQ(maxH, 68);
    EXPECT_EQ(maxV, 85);
    // 7.5 inches give 63.75 millimetres and 8.35 inches 70.98: the nearest, not the lower.
    KepGetMaxMargins(maxH, maxV, KepPrinterMetrics { 4500, 5010, 600, 600 });
    EXPECT_EQ(maxH, 64);
    EXPECT_EQ(maxV, 71);
}

TEST_F(KepPresentationGroupsTest, TitleAndTopicReadWithinTheirRanges)
{
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        { "TocRows", "14", false },
        { "TocRows", "50", true },
        { "TocBreak", "0", false },
        { "BannerBord", "6", false },
        { "Contents", "2", true },
    };
    for (const Case& c : cases) {
        CSampleTitleSettings title;
        title.Init(1, 0);
        EXPECT_EQ(title.ReadFromMap({ { c.key, c.value } }), c.ok) << c.key << "=" << c.value;
    }
    CSampleTitleSettings title;
    title.Init(1, 0);
    // All three values are accepted by the read and then adjusted to what this kind supports; the
    // empty title gives way to the default one.
    ASSERT_TRUE(title.ReadFromMap({ { "Contents", "2" }, { "ShowItem1", "1" }, { "Title", "" } }));
    EXPECT_EQ(title.contents, 1); // no matrix in this kind
    EXPECT_FALSE(title.showItem1); // no first item
    EXPECT_TRUE(title.showItem2);
    EXPECT_EQ(title.GetTitle(), "Sample Title");
    EXPECT_TRUE(title.IsBannerInline(false));
    EXPECT_FALSE(title.IsBannerInline(true));

    CKepTopicSettings topic;
    topic.Init(0, 0);
    EXPECT_FALSE(topic.ReadFromMap({ { "Scope", "3" } }));
    ASSERT_TRUE(topic.ReadFromMap({ { "Scope", "2" }, { "TopicBreak", "1" } }));
    KepStringMap map;
    topic.WriteToMap(map);
    // TutorialBreak was not in the map that was read, so it is written with its default 1.
    EXPECT_EQ(map, (KepStringMap { { "Scope", "2" }, { "TopicBreak", "1" }, { "TutorialBreak", "1" } }));
}
