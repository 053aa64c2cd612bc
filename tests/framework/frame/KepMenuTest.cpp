#include "framework/frame/KepMenu.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepMenuUtility.h"
#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

std::vector<std::string> Texts(const QMenu& menu)
{
    std::vector<std::string> texts;
    for (QAction* action : menu.actions())
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

} // namespace

TEST(KepMenu, StripsMnemonicMarks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"&New Song\tCtrl+N", "New Song\tCtrl+N"}, {"Save && Exit", "Save & Exit"}, {"&&&x", "&x"}, {"Plain", "Plain"}, {"End&", "End"},
    };
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(CKepMenu::StripMnemonics(text), stripped) << text;
}

TEST(KepMenu, RecordsFollowTheItemsAndAcceleratorsLineUp)
{
    QMenuBar bar;
    QMenu file(QStringLiteral("&File"));
    KepAppendMenuCommand(&file, 57600, "&New Song\tCtrl+N");
    KepAppendMenuCommand(&file, 57601, "&Open a Song From Disk...\tCtrl+O");
    file.addSeparator();
    KepAppendMenuCommand(&file, 57665, "E&xit");
    bar.addMenu(&file);
    CKepMenu wrapper(1);
    wrapper.Attach(&bar);
    CKepMenu* popup = CKepMenu::FromHandle(&file);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(wrapper.FindMenuWithSubmenu(&file), &wrapper);
    ASSERT_EQ(popup->GetItemCount(), 4);
    EXPECT_EQ(popup->GetRecord(0)->id, 57600);
    EXPECT_EQ(popup->GetRecord(2)->flags & MF_SEPARATOR, MF_SEPARATOR);

    popup->AlignAccelerators();
    QImage image(4, 4, QImage::Format_ARGB32);
    KepPainterDC dc(image);
    dc.SelectFont(CKepMenu::GetMenuFont());
    const auto labelWidth = [&](int item) {
        const std::string& text = popup->GetRecord(item)->text;
        return dc.GetTextExtent(CKepMenu::StripMnemonics(text.substr(0, text.find('\t')))).cx;
    };
    const int blank = dc.GetTextExtent(" ").cx;
    EXPECT_LE(std::abs(labelWidth(0) - labelWidth(1)), blank);  // both accelerators start in one column
    EXPECT_GE(labelWidth(0), dc.GetTextExtent("Open a Song From Disk... ").cx);
    EXPECT_EQ(popup->GetRecord(3)->text, "E&xit");  // no accelerator, no padding

    // An item added later is taken in when the menu is converted again.
    KepAppendMenuCommand(&file, 57602, "&Close");
    popup->MakeOwnerDraw();
    EXPECT_EQ(popup->GetItemCount(), 5);
    EXPECT_EQ(popup->GetRecord(0)->text, CKepMenu::GetItemText(&file, 0));  // the aligned text stays

    // Menu characters: the item whose mnemonic matches, in any case; none gives 0.
    EXPECT_EQ(popup->OnMenuChar('X'), 3u | MNC_EXECUTE << 16);
    EXPECT_EQ(popup->OnMenuChar('c'), 4u | MNC_EXECUTE << 16);
    EXPECT_EQ(popup->OnMenuChar('q'), 0u);
}

// A typed character counts only the items a user can choose: greyed and hidden ones are passed
// over, several that share it take the highlight in turn, "&&" is an ampersand and no mnemonic.
TEST(KepMenu, MenuCharactersChooseAmongTheAvailableItems)
{
    QMenu song;
    KepAppendMenuCommand(&song, 1, "&Play\tF5");
    KepAppendMenuCommand(&song, 2, "&Stop\tF10")->setEnabled(false);
    KepAppendMenuCommand(&song, 3, "&Play Bar\tF7");
    song.addSeparator();
    KepAppendMenuCommand(&song, 4, "S&etup...");
    KepAppendMenuCommand(&song, 5, "&Protection...");
    KepAppendMenuCommand(&song, 6, "&Hidden")->setVisible(false);
    KepAppendMenuCommand(&song, 7, "Rock && &Roll");
    KepAppendMenuCommand(&song, 8, "&Jump");
    KepAppendMenuCommand(&song, 9, "&Join")->setEnabled(false);
    CKepMenu wrapper(0);
    wrapper.Attach(&song);
    const struct {
        char typed;
        int current;
        uint32_t result;
    } cases[] = {
        {'s', -1, 0u},                            // Stop is greyed: nothing else has S
        {'e', -1, 4u | MNC_EXECUTE << 16},        // the second letter of Setup
        {'p', -1, 0u | MNC_SELECT << 16},         // three share P: the first is highlighted
        {'P', 0, 2u | MNC_SELECT << 16},          // then the next after the highlighted one
        {'p', 2, 5u | MNC_SELECT << 16},
        {'p', 5, 0u | MNC_SELECT << 16},          // and round again
        {'p', 3, 5u | MNC_SELECT << 16},          // from a highlight elsewhere, the next one on
        {'h', -1, 0u},                            // hidden
        {'r', -1, 7u | MNC_EXECUTE << 16},        // "&&" is no mnemonic, "&R" is
        {'&', -1, 0u},
        {'j', 8, 8u | MNC_EXECUTE << 16},         // Join is greyed: Jump alone has J
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapper.OnMenuChar(c.typed, c.current), c.result) << c.typed << " from " << c.current;
}

TEST(KepMenu, PlaceholderItemsAreExpandedWhereverTheyAre)
{
    QMenu top;
    QMenu sub(QStringLiteral("Sub"));
    KepAppendMenuCommand(&sub, 1, "One");
    KepAppendMenuCommand(&sub, 2, "DYNMENU");
    KepAppendMenuCommand(&sub, 3, "DYNMENU");
    KepAppendMenuCommand(&sub, 4, "Four");
    top.addMenu(&sub);
    KepAppendMenuCommand(&top, 5, "Five");
    CKepMenu wrapper(0);
    wrapper.Attach(&top);
    int calls = 0;
    KepExpandDynamicMenus(&top, [&](QMenu* menu, int position) {
        ++calls;
        QAction* placeholder = menu->actions().at(position);
        QAction* before = position + 1 < menu->actions().size() ? menu->actions().at(position + 1) : nullptr;
        // Two items in the place of the placeholder; the second one reads like a placeholder
        // too and must not be expanded again.
        auto* a = new QAction(QStringLiteral("A%1").arg(calls), menu);
        auto* b = new QAction(QStringLiteral("DYNMENU"), menu);
        menu->insertAction(before, a);
        menu->insertAction(before, b);
        menu->removeAction(placeholder);
    });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Texts(sub), (std::vector<std::string>{"One", "A1", "DYNMENU", "A2", "DYNMENU", "Four"}));
    EXPECT_EQ(Texts(top).size(), 2u);

    QMenu plain;
    KepAppendMenuCommand(&plain, 1, "One");
    KepExpandDynamicMenus(&plain, [&](QMenu*, int) { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST(KepMenu, CheckMarkColumns)
{
    for (const bool raised : {false, true}) {
        QImage image(20, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            KepPainterDC dc(image);
            CKepMenu::DrawCheckMark(dc, KepRect{0, 0, 20, 20}, 0, raised);
        }
        const int k = raised ? 1 : 0;
        // Column cx - 1 runs from cy + 1 to cy + 4 - k, the lowest point of the tick.
        const auto black = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); };
        EXPECT_FALSE(black(9, 10));
        EXPECT_TRUE(black(9, 11));
        EXPECT_TRUE(black(9, 13 - k));
        EXPECT_FALSE(black(9, 14 - k));
        // Column cx + 3 runs from cy - 3 to cy - k.
        EXPECT_TRUE(black(13, 7));
        EXPECT_EQ(black(13, 9), !raised);
        EXPECT_FALSE(black(13, 10));
        EXPECT_FALSE(black(14, 8));
    }
}

TEST(KepMenu, DrawingABarItemLeavesTheBarsPainterAsItWas)
{
    QMenuBar bar;
    QMenu edit(QStringLiteral("&Edit"));
    KepAppendMenuCommand(&edit, 57643, "&Undo");
    bar.addMenu(&edit);
    CKepMenu wrapper(1);
    wrapper.Attach(&bar);
    bar.resize(300, bar.sizeHint().height());
    const QRect item = bar.actionGeometry(bar.actions().at(0));
    ASSERT_FALSE(item.isEmpty());

    // The bar paints an item clipped to it, then its empty area through the same painter:
    // a clip the item's drawing dropped would let that fill cover the title.
    QImage image(bar.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setClipRect(item);
    const QFont font = painter.font();
    QStyleOptionMenuItem option;
    option.initFrom(&bar);
    option.rect = item;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = edit.title();
    bar.style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, &bar);
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect().toAlignedRect(), item);
    EXPECT_EQ(painter.font(), font);
}

TEST(KepMenu, APopupDroppedFromTheBarOpensIntoItsItem)
{
    QMenuBar bar;
    QMenu file(QStringLiteral("&File"));
    KepAppendMenuCommand(&file, 57600, "&New Song");
    QMenu recent(QStringLiteral("&Recent"));
    KepAppendMenuCommand(&recent, 57616, "&1 Song");
    file.addMenu(&recent);
    bar.addMenu(&file);
    CKepMenu wrapper(1);
    wrapper.Attach(&bar);
    CKepMenu* popup = CKepMenu::FromHandle(&file);
    CKepMenu* submenu = CKepMenu::FromHandle(&recent);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(popup->GetParentMenu(), &wrapper);
    EXPECT_EQ(submenu->GetParentMenu(), popup);

    const CKepThemeXP theme;
    const KepColor ring = theme.GetSchemeColor(11, 0);
    const KepColor border = theme.GetSchemeColor(19, 0);
    ASSERT_NE(ring, border);
    // The open bar item spans x 100-160 on the screen; the popup stands at x 90 below it.
    wrapper.SetLastItemRect({100, 10, 160, 30});
    const auto topRow = [&](CKepMenu& menu, const KepRect& placed) {
        menu.SetPopupPosition(placed);
        QImage image(200, 100, QImage::Format_RGB32);
        {
            KepPainterDC dc(image);
            menu.DrawMenuFrame(dc, {0, 0, 200, 100}, {3, 3, 197, 97});
        }
        return [image](int x) { return KepColor(KepRgb(qRed(image.pixel(x, 0)), qGreen(image.pixel(x, 0)), qBlue(image.pixel(x, 0)))); };
    };
    const auto dropped = topRow(*popup, {90, 30, 290, 130});
    EXPECT_EQ(dropped(9), border);
    EXPECT_EQ(dropped(11), ring);  // one pixel in from the item's left end
    EXPECT_EQ(dropped(68), ring);
    EXPECT_EQ(dropped(69), border);
    // Opened upward (above the bar item) and a sub-menu of the popup keep their full border.
    EXPECT_EQ(topRow(*popup, {90, 0, 290, 5})(40), border);
    EXPECT_EQ(topRow(*submenu, {90, 30, 290, 130})(40), border);
}

// A zone's popup takes the place of the bar's popup at a position, wrapped in the bar's
// scheme; a position past the items or no menu at all changes nothing.
TEST(KepMenu, ReplacingAPopupPutsTheZonesMenuInItsPlace)
{
    QMenuBar bar;
    QMenu file(QStringLiteral("&File"));
    QMenu oldEdit(QStringLiteral("&Edit"));
    KepAppendMenuCommand(&oldEdit, 57643, "&Undo");
    bar.addMenu(&file);
    bar.addMenu(&oldEdit);
    QMenu zoneEdit;
    KepAppendMenuCommand(&zoneEdit, 57634, "&Copy\tCtrl+C");
    CKepMenu wrapper(1);
    wrapper.Attach(&bar);
    wrapper.SetColorScheme(2);

    EXPECT_FALSE(wrapper.ReplacePopup(2, &zoneEdit, "&Edit"));
    {
        AssertCapture capture;
        EXPECT_FALSE(wrapper.ReplacePopup(1, nullptr, "&Edit"));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Faults()[0].rfind("A695@", 0), 0u);
    }
    EXPECT_EQ(wrapper.FindMenuWithSubmenu(&oldEdit), &wrapper);

    ASSERT_TRUE(wrapper.ReplacePopup(1, &zoneEdit, "&Edit"));
    ASSERT_EQ(wrapper.GetItemCount(), 2);
    EXPECT_EQ(wrapper.GetRecord(1)->submenu, &zoneEdit);
    EXPECT_EQ(wrapper.GetRecord(1)->text, "&Edit");
    EXPECT_EQ(wrapper.GetRecord(1)->flags & (MF_POPUP | MF_OWNERDRAW), MF_POPUP | MF_OWNERDRAW);
    EXPECT_EQ(wrapper.FindMenuWithSubmenu(&oldEdit), nullptr);
    const CKepMenu* zone = CKepMenu::FromHandle(&zoneEdit);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetColorScheme(), 2);
    EXPECT_EQ(zone->GetRecord(0)->id, 57634);
}
