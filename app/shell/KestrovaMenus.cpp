/*
 * Holds the fixed tables behind the main window's menus and keys, and turns them into Qt menus.
 * Each table is built once, on the first call, and handed out by const reference. Append walks a
 * table and adds its entries to a menu, expanding placeholders such as "#Bar#" and keeping the raw
 * text on the actions it changed. ExpandAgain later reads that raw text back, so it can only renew
 * menus that Append filled.
 */
#include "app/shell/KestrovaMenus.h"

#include "framework/app/KepApp.h"

#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QMenu>

namespace {
// Every method passes this id with a number of its own to the trace scope; the numbers do not
// follow the order of the methods, so a new method needs one that is still free.
constexpr uint16_t kFileId = 9217;
}  // namespace

namespace {
using Item = CKestrovaMenus::Item;
constexpr int kSub = CKestrovaMenus::kSubmenu;
constexpr int kEnd = CKestrovaMenus::kSubmenuEnd;
// The text before its placeholders were expanded, for a change of the bar term.
constexpr const char* kRawText = "kesRawText";
} // namespace

// The entries from "&Select" to kEnd form a submenu of five commands. In "&#Bar#s" the mnemonic
// mark stands before the placeholder, so the mnemonic is the first letter of whatever term is
// filled in: with "Measure" the text becomes "&Measures".
const std::vector<Item>& CKestrovaMenus::EditItems()
{
    CVrxTraceScope trace(kFileId, 1);
    static const std::vector<Item> items{
        {57643, "&Undo\tCtrl+Z"}, {57644, "&Redo\tCtrl+Y"}, {0, ""},
        {57635, "Cu&t\tCtrl+X"}, {57634, "&Copy\tCtrl+C"}, {57637, "&Paste\tCtrl+V"},
        {57639, "P&aste Special..."}, {57632, "C&lear\tDel"}, {0, ""},
        {kSub, "&Select"}, {57642, "&All\tCtrl+A"}, {59808, "&None\tEsc"}, {59809, "&Tracks"},
        {59810, "&#Bar#s"}, {59815, "&Range..."}, {kEnd, ""},
    };
    return items;
}

// Protection (59915), Convert Meter (59919) and Change Style (59920) repeat ids that
// KestrovaSongCommands.h declares as constants, so a number changed in one place must change in
// the other.
const std::vector<Item>& CKestrovaMenus::SongItems()
{
    CVrxTraceScope trace(kFileId, 2);
    static const std::vector<Item> items{
        {59904, "&Play\tF5"}, {59905, "P&ause\tF9"}, {59906, "&Stop\tF10"}, {59916, "&Play #Bar#\tF7"},
        {59907, "Play &Loop...\tCtrl+L"}, {59912, "Metro&nome\tF12"}, {0, ""},
        {kSub, "&Go To"}, {59811, "&Location...\tCtrl+G"}, {59812, "Start\tF4"}, {59816, "Go To #Bar#"},
        {59817, "Go To Marker"}, {kEnd, ""}, {0, ""},
        {59908, "S&etup...\tCtrl+U"}, {59915, "&Protection..."}, {59918, "P&ublisher..."}, {0, ""},
        {59913, "&Insert #Bar#s...\tCtrl+Ins"}, {59914, "&Delete #Bar#s...\tCtrl+Del"}, {59919, "&Convert Meter..."},
        {0, ""},
        {59911, "Section &Marker..."}, {59910, "&Volume Change..."}, {59909, "&Tempo Change..."}, {0, ""},
        {59920, "C&hange Style..."}, {59818, "Paste Style..."}, {59917, "E&xchange Tracks..."},
    };
    return items;
}

// Change Style has its own id here (59948), apart from the song's 59920.
const std::vector<Item>& CKestrovaMenus::TrackItems()
{
    CVrxTraceScope trace(kFileId, 3);
    static const std::vector<Item> items{
        {59936, "&Setup...\tCtrl+T"}, {59937, "&Mute\tCtrl+M"}, {0, ""},
        {59938, "&Play Solo\tF6"}, {59946, "P&lay #Bar# Solo\tF8"}, {0, ""},
        {59939, "&Transpose..."}, {59940, "&Velocitize..."}, {59941, "Q&uantize..."}, {59942, "H&umanize..."},
        {59943, "S&wingize..."}, {59944, "Shi&ft..."}, {59945, "St&retch..."}, {59947, "&Normalize..."}, {0, ""},
        {59948, "C&hange Style..."},
    };
    return items;
}

// The keys named here (Up, Down, Esc) have no entry in Accelerators().
const std::vector<Item>& CKestrovaMenus::TutorialsItems()
{
    CVrxTraceScope trace(kFileId, 9);
    static const std::vector<Item> items{
        {58464, "&Prior Topic\tUp"}, {58465, "&Next Topic\tDown"}, {0, ""},
        {58466, "&Collapse Tutorial"}, {58467, "&Expand Tutorial"},
        {58468, "C&ollapse All Tutorials"}, {58469, "E&xpand All Tutorials"}, {0, ""},
        {58470, "C&ancel Sound\tEsc"}, {58471, "&Bookmark Topic"}, {58472, "&Search Topics..."},
    };
    return items;
}

const std::vector<Item>& CKestrovaMenus::NetworkItems()
{
    CVrxTraceScope trace(kFileId, 10);
    static const std::vector<Item> items{
        {60064, "&Login"}, {0, ""},
        {60065, "&Back"}, {60066, "&Forward"}, {60070, "&Refresh"}, {60067, "&Home"}, {0, ""},
        {60072, "&Songs"}, {60068, "Fo&rums"}, {60073, "S&earch"}, {0, ""},
        {60071, "&Upload..."}, {0, ""},
        {60069, "L&ogout"},
    };
    return items;
}

// Prior Cell and Next Cell fall in the view command range 59808-59839, which CKestrovaView
// disables whenever its base class does not answer for them.
const std::vector<Item>& CKestrovaMenus::SegmentItems()
{
    CVrxTraceScope trace(kFileId, 4);
    // The placeholder at the end takes the segment editor's Tools and Events in the Track view.
    static const std::vector<Item> items{
        {59968, "&Edit...\tCtrl+E"}, {59969, "Re&cord...\tCtrl+R"}, {0, ""},
        {59970, "&Split\tCtrl+I"}, {59971, "&Join\tCtrl+J"}, {0, ""},
        {59972, "&Repeat"}, {59973, "&Autostyle"}, {59974, "Re&nder"}, {0, ""},
        {59813, "&Prior Cell"}, {59814, "&Next Cell"}, {60146, "DYNMENU"},
    };
    return items;
}

const std::vector<Item>& CKestrovaMenus::ToolsItems()
{
    CVrxTraceScope trace(kFileId, 8);
    static const std::vector<Item> items{
        {60040, "Ne&xt Chord..."}, {60037, "&Guitar Chord..."}, {0, ""},
        {60032, "&Notes To Chords..."}, {60033, "N&otes To Scales..."}, {60034, "C&hords To Scales..."},
        {60035, "&Relations..."}, {0, ""},
        {60038, "&Chord Synonyms..."}, {60039, "&Scale Synonyms..."}, {60041, "&Transpose Chords..."}, {0, ""},
        {60036, "&Metronome..."},
    };
    return items;
}

// The keys are written out a second time here, apart from the text after the tabs in the menu
// tables, so a changed key has to be changed in both. Some commands, such as 57600 or 59900 (F11),
// have a key here but no item in this class's tables.
const std::vector<KepAccelerator>& CKestrovaMenus::Accelerators()
{
    CVrxTraceScope trace(kFileId, 5);
    // Del and Esc are left to the focused control: the grid clears its range or cancels its
    // list, the segment editor deletes its events or drops its tool.
    static const std::vector<KepAccelerator> keys{
        {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603}, {"Ctrl+W", 58496}, {"Ctrl+P", 57607},
        {"Ctrl+Z", 57643}, {"Ctrl+Y", 57644}, {"Ctrl+X", 57635}, {"Ctrl+C", 57634}, {"Ctrl+V", 57637},
        {"Ctrl+A", 57642}, {"Ctrl+G", 59811}, {"F4", 59812}, {"F11", 59900},
        {"F5", 59904}, {"F9", 59905}, {"F10", 59906}, {"Ctrl+L", 59907}, {"Ctrl+U", 59908}, {"F12", 59912},
        {"Ctrl+Ins", 59913}, {"Ctrl+Del", 59914}, {"F7", 59916},
        {"Ctrl+T", 59936}, {"Ctrl+M", 59937}, {"F6", 59938}, {"F8", 59946},
        {"Ctrl+E", 59968}, {"Ctrl+R", 59969}, {"Ctrl+I", 59970}, {"Ctrl+J", 59971},
    };
    return keys;
}

// Works through the flat list in one pass, with a stack of open menus whose top receives the next
// entry.
void CKestrovaMenus::Append(QMenu* menu, const std::vector<Item>& items)
{
    CVrxTraceScope trace(kFileId, 6);
    // The menu passed in is the bottom of the stack. For the Edit list, kSub pushes "Select", the
    // items after it go there, and kEnd pops it, so that later entries would land in the Edit menu
    // again.
    std::vector<QMenu*> open{menu};
    CKepApp* app = KepGetApp();
    for (const Item& item : items) {
        // Without an application object the text goes in unexpanded, placeholders included.
        const std::string text = app != nullptr ? app->ExpandPlaceholders(item.text) : std::string(item.text);
        // The marker values are tested before the general case, because -2, -1 and 0 are not
        // commands. The size check keeps the bottom menu from being popped. Only a command whose
        // text was changed by expansion keeps its raw text; a submenu title does not, so its
        // wording stays as first expanded.
        if (item.command == kSubmenu)
            open.push_back(open.back()->addMenu(QString::fromStdString(Cp1252ToUtf8(text))));
        else if (item.command == kSubmenuEnd && open.size() > 1)
            open.pop_back();
        else if (item.command == 0)
            open.back()->addSeparator();
        else if (QAction* action = KepAppendMenuCommand(open.back(), item.command, text);
                 action != nullptr && text != item.text)
            action->setProperty(kRawText, QString::fromLatin1(item.text));
    }
}

// Goes down into submenus by recursion and starts from the stored raw text, since the visible text
// no longer holds the placeholder. Actions without that property are left as they are.
void CKestrovaMenus::ExpandAgain(QMenu* menu)
{
    CVrxTraceScope trace(kFileId, 7);
    CKepApp* app = KepGetApp();
    if (menu == nullptr || app == nullptr)
        return;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            ExpandAgain(sub);
        else if (const QVariant raw = action->property(kRawText); raw.isValid())
            action->setText(QString::fromStdString(Cp1252ToUtf8(app->ExpandPlaceholders(raw.toString().toStdString()))));
    }
}
