/*
 * Fills a real combo box and list box from parallel lists of identifiers and names, then reads
 * back the text and stored data of the entries. The steps build on each other: the combo box keeps
 * what one fill left until the next.
 */
#include "framework/windows/KepDeviceList.h"

#include "AssertCapture.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

const std::vector<uint32_t> kIds = {0, 0x8003FFFF, 0x80020000};
// Paired with kIds by position. Byte \x96 is the Windows-1252 en dash, expected back as U+2013.
const std::vector<std::string> kNames = {"(none)", "Microsoft Synthesizer", "USB MIDI \x96 Port 1"};

std::vector<std::pair<std::string, uint32_t>> Items(const QComboBox& box)
{
    std::vector<std::pair<std::string, uint32_t>> items;
    for (int i = 0; i < box.count(); ++i)
        items.emplace_back(box.itemText(i).toStdString(), box.itemData(i).toUInt());
    return items;
}

} // namespace

TEST(KepDeviceList, ChoosersShowEachNameAfterABlankWithItsIdentifier)
{
    QComboBox box;
    box.addItem(QStringLiteral("stale"));
    KepFillDeviceList(&box, true, kIds, kNames, false);
    using Item = std::pair<std::string, uint32_t>;
    EXPECT_EQ(Items(box), (std::vector<Item>{{" (none)", 0}, {" Microsoft Synthesizer", 0x8003FFFF},
                                             {" USB MIDI \u2013 Port 1", 0x80020000}}))
        << "a combo box is emptied first; names are Windows-1252";
    // With the last argument true, just the first pair is listed.
    KepFillDeviceList(&box, true, kIds, kNames, true);
    EXPECT_EQ(Items(box), (std::vector<Item>{{" (none)", 0}}));

    QListWidget list;
    list.addItem(QStringLiteral("kept"));
    KepFillDeviceList(&list, false, kIds, kNames, false);
    ASSERT_EQ(list.count(), 4) << "a list box is added to";
    // Row 0 is "kept" and row 1 " (none)", so the second name lands in row 2.
    EXPECT_EQ(list.item(2)->text().toStdString(), " Microsoft Synthesizer");
    EXPECT_EQ(list.item(2)->data(Qt::UserRole).toUInt(), 0x8003FFFFu);

    AssertCapture capture;
    // Three identifiers meet one name; the box still holds its single entry from the fill before.
    KepFillDeviceList(&box, true, kIds, {"one"}, false);
    EXPECT_EQ(capture.Count(), 1u) << "lists of different lengths are a fault";
    EXPECT_EQ(box.count(), 1) << "and change nothing";
}
