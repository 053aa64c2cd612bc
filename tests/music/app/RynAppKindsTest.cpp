/*
 * Checks the tables that tell, for a track kind, whether it is valid, which trait bits it has, and
 * which array class and range page belong to it. The questions are put to an application object
 * and also to static and free functions. While an application exists, the free functions answer
 * from its virtual overrides; once it is destroyed they fall back to the standard tables.
 */
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/app/RynApp.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"
#include "music/basics/PartKindTraits.h"
#include "music/tracks/RynKindArrays.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The music application, not started: the kind tables need nothing else.
class KindsApp : public CRynApp {
public:
    KindsApp() : CRynApp("Kestrova") {}

protected:
    std::unique_ptr<CKepDoc> CreateDocument() override
    {
        return std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    }
};

TEST(RynAppKinds, TheKindTablesAnswerByTheLowByteOfTheKind)
{
    KindsApp app;
    // The last row, 0x0402, has low byte 2 and must answer exactly like kind 2. Kind 7 lies past
    // the last valid kind and gets no traits, class or page.
    const struct {
        int32_t kind;
        bool valid;
        uint32_t traits;
        const char* arrayClass;
        const char* rangePage;
    } cases[] = {
        {0, true, 0x00C00000, "CRynControlArray", nullptr},
        {1, true, 0x64440000, "CRynChordArray", "CRynChordRangePage"},
        {2, true, 0xC4E00000, "CRynRhythmArray", nullptr},
        {3, true, 0x64440000, "CRynScaleArray", nullptr},
        {4, true, 0xC2EC0000, "CRynMelodyArray", "CRynMelodyRangePage"},
        {5, true, 0xC4E80000, "CRynDrumArray", "CRynDrumRangePage"},
        {6, true, 0x02800000, "CRynLyricArray", "CRynLyricRangePage"},
        {7, false, 0, nullptr, nullptr},
        {0x0402, true, 0xC4E00000, "CRynRhythmArray", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.KindIsValid(c.kind), c.valid) << c.kind;
        EXPECT_EQ(CRynApp::IsKindValid(c.kind), c.valid) << c.kind;
        EXPECT_EQ(app.KindTraits(c.kind), c.traits) << c.kind;
        const RynArrayClass* arrayClass = CRynApp::GetKindArrayClass(c.kind);
        // A std::string cannot be built from a null pointer, so null is turned into an empty
        // string on both sides before comparing.
        EXPECT_EQ(arrayClass != nullptr ? std::string(arrayClass->name) : std::string(),
                  c.arrayClass != nullptr ? std::string(c.arrayClass) : std::string())
            << c.kind;
        const char* page = app.KindRangePageClass(c.kind);
        EXPECT_EQ(page != nullptr ? std::string(page) : std::string(),
                  c.rangePage != nullptr ? std::string(c.rangePage) : std::string())
            << c.kind;
    }
}

// A product that changes the kind tables: the kind questions of the layers below the
// application reach its tables, not only those asked of the application itself.
class RetraitedApp : public KindsApp {
public:
    // The overrides mask the kind themselves, so 0x0406 is treated as kind 6 here too, and
    // everything else is passed on to the base class.
    uint32_t KindTraits(int32_t kind) const override { return (kind & 0xFF) == 6 ? 0x00C00000 : KindsApp::KindTraits(kind); }
    bool KindIsValid(int32_t kind) const override { return (kind & 0xFF) != 5 && KindsApp::KindIsValid(kind); }
    const RynArrayClass* KindArrayClass(int32_t kind) const override
    {
        return (kind & 0xFF) == 4 ? KindsApp::KindArrayClass(2) : KindsApp::KindArrayClass(kind);
    }
};

TEST(RynAppKinds, EveryLayerAsksTheApplicationsTables)
{
    {
        // The block limits the application's life, as the checks after it depend on its
        // destruction.
        RetraitedApp app;
        EXPECT_EQ(GetKindTraits(0x0406), 0x00C00000u);
        EXPECT_EQ(GetKindTraits(1), 0x64440000u);
        EXPECT_FALSE(RynKindIsValid(5));
        EXPECT_TRUE(RynKindIsValid(4));
        EXPECT_EQ(std::string(RynGetKindArrayClass(4)->name), "CRynRhythmArray");
    }
    // Without an application the standard tables answer again.
    EXPECT_EQ(GetKindTraits(6), 0x02800000u);
    EXPECT_TRUE(RynKindIsValid(5));
    EXPECT_EQ(std::string(RynGetKindArrayClass(4)->name), "CRynMelodyArray");
}

} // namespace
