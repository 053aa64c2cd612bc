/*
 * Walks the items of a settings object and checks that the text behind each choice item splits at
 * '|' into enough pieces for its range of values.
 */
#include "app/product/GeneralSettings.h"
#include "platform/resources/KepResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An empty text still counts as one piece, so the caller has to test for emptiness itself.
size_t Pieces(const std::string& text)
{
    size_t count = 1;
    for (char c : text)
        count += c == '|' ? 1 : 0;
    return count;
}

} // namespace

TEST(ItemChoiceTexts, EveryChoiceOfTheGeneralWorkspaceOptionsHasItsText)
{
    // The option pages show these pieces as the values of their rows and drop-downs.
    const auto check = [](const auto& settings) {
        for (int position = 0; position < settings.GetItemCount(); ++position) {
            const uint16_t id = settings.GetItemIdAt(position);
            const auto* def = settings.GetItemDef(id);
            if (def == nullptr || def->choiceText == 0 || def->allowed != nullptr)
                continue;
            const std::string text = KepLoadString(def->choiceText);
            EXPECT_FALSE(text.empty()) << "item " << id << " string " << def->choiceText;
            // Both ends of the range count: a minimum of 0 and a maximum of 3 need four pieces.
            // Extra pieces pass.
            EXPECT_GE(Pieces(text), size_t(def->maximum - def->minimum + 1)) << "item " << id;
        }
    };
    check(CGeneralSettings());
    EXPECT_EQ(KepLoadString(6327), "Standard|Office Blue|Cool Black|XP Beige");
}
