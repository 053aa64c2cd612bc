/*
 * Fills combo boxes and list boxes with MIDI channels or notes, then compares each row's label and
 * stored number with what is expected. Both widget kinds are flattened into the same list of
 * pairs, so one comparison covers text, value and order. Widgets are refilled within a test, which
 * also shows that old rows do not pile up.
 */
#include "music/app/MidiListFill.h"

#include "music/basics/NoteNames.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<std::string, int>>;

Items ItemsOf(const QComboBox& combo)
{
    Items items;
    for (int i = 0; i < combo.count(); ++i)
        items.emplace_back(combo.itemText(i).toStdString(), combo.itemData(i).toInt());
    return items;
}

// The number sits under Qt::UserRole, which is also the role QComboBox::itemData reads by default,
// so both overloads yield comparable pairs.
Items ItemsOf(const QListWidget& list)
{
    Items items;
    for (int i = 0; i < list.count(); ++i)
        items.emplace_back(list.item(i)->text().toStdString(), list.item(i)->data(Qt::UserRole).toInt());
    return items;
}

TEST(MidiListFill, ChannelListsHoldTheMasksChannelsAfterAnOptionalAuto)
{
    QComboBox combo;
    combo.addItem("stale");
    FillChannelList(&combo, true, true, 0, true);
    EXPECT_EQ(ItemsOf(combo), (Items{{" (auto)", 128}})) << "emptied first; an empty mask leaves auto alone";

    // Bits 0, 2 and 15 are set in 0x8005, giving three rows that store those bit numbers.
    FillChannelList(&combo, false, true, 0x8005, false);
    EXPECT_EQ(ItemsOf(combo), (Items{{" ch.00", 0}, {" ch.02", 2}, {" ch.15", 15}}));

    QListWidget list;
    FillChannelList(&list, true, false, 0xFFFF, false);
    const Items items = ItemsOf(list);
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(items.front(), (std::pair<std::string, int>{" ch.01", 0}));
    EXPECT_EQ(items.back(), (std::pair<std::string, int>{" ch.16", 15}));

    // With the auto row added there would be 17 rows.
    FillChannelList(&list, true, true, 0xFFFF, true);
    EXPECT_EQ(list.count(), 16) << "a list box is not filled as a combo box";
}

TEST(MidiListFill, NoteListsRunUpOrDownThroughEveryPitch)
{
    QComboBox combo;
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert);
        FillNoteList(&combo, 0, false, insert);
        ASSERT_EQ(combo.count(), 128);
        const int first = insert ? 127 : 0;
        const int last = insert ? 0 : 127;
        EXPECT_EQ(combo.itemData(0).toInt(), first);
        EXPECT_EQ(combo.itemData(127).toInt(), last);
        EXPECT_EQ(combo.itemText(0).toStdString(), " " + FormatPitch(first, 0, false));
        EXPECT_EQ(combo.itemText(127).toStdString(), " " + FormatPitch(last, 0, false));
    }
}

} // namespace
