// The pitch check list: its order, what it answers, and the lock that keeps the bass ticked.
#include "framework/controls/KepDropHolder.h"
#include "music/theory/RynFormula.h"
#include "music/tools/dialogs/RynPitchListBox.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

namespace {

// Keeps the WM_COMMAND codes it receives.
class Recorder : public QWidget, public KepMessageTarget {
public:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_COMMAND)
            codes.push_back(uint16_t(wParam >> 16));
        return 0;
    }
    std::vector<uint16_t> codes;
};

CRynPitchArray Pitches(std::initializer_list<int> list)
{
    CRynPitchArray pitches;
    for (int p : list)
        pitches.Add(uint8_t(p));
    return pitches;
}

std::vector<int> Content(const CRynPitchArray& pitches)
{
    return std::vector<int>(pitches.GetByteArray().begin(), pitches.GetByteArray().end());
}

TEST(RynPitchListBoxTest, FilledAtTheTopItListsHighestFirstAndStillAnswersRising)
{
    Recorder owner;
    auto* list = new CRynPitchListBox(&owner);
    const CRynPitchArray pitches = Pitches({48, 52, 55});
    const CRynPitchArray ticked = Pitches({48, 52, 55});
    RynPitchListFill data {&pitches, 0, nullptr, true, 0, 0xFFFFFF, true, &ticked};
    KepDropFill fill;
    fill.select = true;
    fill.listData = &data;
    const LRESULT height = list->WindowProc(KEP_DROP_FILL, 0, reinterpret_cast<LPARAM>(&fill));
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(height, LRESULT(list->ItemHeight()) * 3);
    EXPECT_EQ(list->GetItemData(0), 55);
    EXPECT_EQ(list->GetItemData(2), 48);
    EXPECT_EQ(Cp1252ToUtf8(list->item(2)->text().toStdString()), "  C");
    EXPECT_FALSE(list->IsAscending());
    const auto* value = reinterpret_cast<const CRynPitchArray*>(list->WindowProc(KEP_DROP_GET_VALUE, 0, 0));
    EXPECT_EQ(Content(*value), (std::vector<int> {48, 52, 55}));
    // The lowest item shows without a selection.
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // Unticking the bass is refused silently; any other tick is reported to the parent.
    list->SetCheck(2, 0);
    list->OnCheckChanged(2, 0);
    list->SetCheck(1, 0);
    list->OnCheckChanged(1, 0);
    KepDeliverPosted();
    EXPECT_EQ(list->GetCheck(2), 1);
    EXPECT_EQ(owner.codes, (std::vector<uint16_t> {RYN_PLN_CHECKCHANGE}));
    CRynPitchArray checked;
    list->GetChecked(checked);
    EXPECT_EQ(Content(checked), (std::vector<int> {48, 55}));

    // An empty pitch list wants no height.
    const CRynPitchArray none;
    data.pitches = &none;
    EXPECT_EQ(list->WindowProc(KEP_DROP_FILL, 0, reinterpret_cast<LPARAM>(&fill)), 0);
    EXPECT_EQ(list->count(), 0);
}

TEST(RynPitchListBoxTest, ItemsAreNamedAsDegreesWithOctavesWhenARootAndTypeSpellThem)
{
    CRynFormula minor;
    minor.Set(true, 0x91000000, 0x91000000, 0, "m");
    struct Case {
        int pitch;
        uint16_t root;
        const CRynFormula* formula;
        const char* text;
    };
    const uint16_t c = 1;
    const Case cases[] = {
        {63, 0, nullptr, "Eb"},      // no root: the flat of the black key
        {63, c, &minor, "Eb5"},      // C minor's third with its octave
        {61, 0, nullptr, "Db"},
        {66, 0, nullptr, "F#"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CRynPitchListBox::PitchText(k.pitch, k.root, k.formula, 0x4000 | 0x1000 | 0x0080 | 0x0020, 1,
                      false),
            k.text)
            << k.pitch;
    EXPECT_EQ(CRynPitchListBox::PitchText(63, c, &minor, 0, 1, true), "Eb4");
}

} // namespace
