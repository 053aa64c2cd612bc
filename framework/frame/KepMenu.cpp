/*
 * Gives Qt menus and menu bars the measuring, drawing and letter keys of owner-drawn Windows
 * menus. Attach stores the wrapper's address as a property of the widget, where FromHandle finds
 * it again. MakeOwnerDraw mirrors the widget's actions in records and wraps the submenus in the
 * same way. Positions refer to these records, a snapshot that has to be rebuilt when actions are
 * added or removed behind the wrapper's back. Font, icons and gradients are shared by all wrappers
 * through Look(), which InitMenus fills.
 */
#include "framework/frame/KepMenu.h"

#include "framework/frame/KepMenuStyle.h"

#include "common/VrxFaceText.h"
#include "common/VrxTrace.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/icons/KepIconManager.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepMenuUtility.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <array>
#include <cctype>

namespace {
constexpr uint16_t kFileId = 1055;
}  // namespace

namespace {

constexpr const char* kWrapperProperty = "kepMenuWrapper";
constexpr uint16_t kCheckNotAMenu = 695;
constexpr int kImageColumn = 23;

// State common to all wrappers. The icon manager is not owned, ready tells whether the font has
// been set, and an empty gradient stands for a plain fill.
struct MenuLook {
    CKepIconManager* icons = nullptr;
    KepLogFont font;
    int textHeight = 0;
    std::array<KepColorArray, 4> gradients;
    bool ready = false;
};

MenuLook& Look()
{
    CVrxTraceScope trace(kFileId, 1);
    static MenuLook look;
    return look;
}

// A device context for measuring text in the menu font.
class MeasureDC {
public:
    MeasureDC() : image_(4, 4, QImage::Format_ARGB32), dc_(image_) {
        CVrxTraceScope trace(kFileId, 35);
        dc_.SelectFont(CKepMenu::GetMenuFont());
    }
    KepDC& dc() {
        CVrxTraceScope trace(kFileId, 36);
        return dc_;
    }

private:
    // The tiny image only gives the device context something to work on. It is declared before
    // dc_, so it is built first and destroyed last.
    QImage image_;
    KepPainterDC dc_;
};

// A negative font height is a character height in pixels: -12 gives a line of 22. Zero or a
// positive height falls back to 19.
int MenuHeight()
{
    CVrxTraceScope trace(kFileId, 2);
    // The height of a menu-bar line: the menu text with its margins.
    return CKepMenu::GetMenuFont().height < 0 ? -CKepMenu::GetMenuFont().height + 10 : 19;
}

// The label is what stands before the first tab: "&Open\tCtrl+O" gives "&Open".
std::string LabelOf(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    const size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}

// The letter an item's text underlines: the one after the first single '&' of its label
// ("&&" stands for an ampersand itself); 0 for none.
char MnemonicOf(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 46);
    const std::string label = LabelOf(text);
    // The bound leaves out the last character, so an ampersand at the very end names no letter.
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&')
            continue;
        if (label[i + 1] != '&')
            return label[i + 1];
        // Jumps over the second ampersand of a pair, so that it is not taken for a mnemonic mark:
        // "A&&&B" gives 'B'.
        ++i;
    }
    return 0;
}

// Characters typed into a wrapped popup go to its wrapper before the menu's own handling.
class MenuLetters : public QObject {
public:
    // The filter keeps no state of its own, so one object serves all popups.
    static MenuLetters& Instance()
    {
        CVrxTraceScope trace(kFileId, 47);
        static MenuLetters filter;
        return filter;
    }

protected:
    // A watched object that is no menu, or a menu without a wrapper, ends up as a null wrapper,
    // and the event goes on to its receiver. True from OnMenuKey stops it here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 48);
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* menu = qobject_cast<QMenu*>(watched);
        CKepMenu* wrapper = CKepMenu::FromHandle(menu);
        return wrapper != nullptr && wrapper->OnMenuKey(*static_cast<QKeyEvent*>(event));
    }
};

} // namespace

CKepMenu::CKepMenu(int menuBar)
    : menuBar_(menuBar)
{
}

CKepMenu::~CKepMenu()
{
    CVrxTraceScope trace(kFileId, 4);
    DestroyAll();
}

void CKepMenu::InitMenus(CKepIconManager* icons, const std::string& faceName, bool gradients)
{
    CVrxTraceScope trace(kFileId, 5);
    MenuLook& look = Look();
    look.icons = icons;
    const QFont system = QApplication::font("QMenu");
    look.font = KepLogFont{};
    look.font.faceName = faceName.empty() ? system.family().toStdString() : faceName;
    // The minus sign marks the size as character height in pixels, the form MenuHeight expects.
    look.font.height = -QFontInfo(system).pixelSize();
    // Must be set before MeasureDC is made: its constructor calls GetMenuFont, which would
    // otherwise call InitMenus again without end.
    look.ready = true;
    MeasureDC measure;
    look.textHeight = measure.dc().GetTextMetrics().tmHeight;
    BuildMenuBrushes(gradients);
}

// Called with the manager that is going away. A different one set in the meantime is left in
// place.
void CKepMenu::ForgetIcons(const CKepIconManager* icons)
{
    CVrxTraceScope trace(kFileId, 38);
    if (icons != nullptr && Look().icons == icons)
        Look().icons = nullptr;
}

// Clears the gradient of each of the four schemes and builds it anew only when gradients are
// wanted and the application is themed. Those left empty make DrawPopupItem fill the image column
// with the plain background.
void CKepMenu::BuildMenuBrushes(bool gradients)
{
    CVrxTraceScope trace(kFileId, 6);
    const CKepThemeXP theme;
    for (uint16_t scheme = 0; scheme < 4; ++scheme) {
        KepColorArray& gradient = Look().gradients[scheme];
        gradient.clear();
        if (gradients && theme.IsAppThemed())
            MakeGradient(gradient, kImageColumn, theme.GetSchemeColor(16, scheme), theme.GetSchemeColor(17, scheme),
                         theme.GetSchemeColor(18, scheme));
    }
}

bool CKepMenu::IsThemed()
{
    CVrxTraceScope trace(kFileId, 7);
    return CKepThemeXP().IsAppThemed();
}

// A menu used before InitMenus gets defaults: no icons, the system's menu face, and gradients on.
const KepLogFont& CKepMenu::GetMenuFont()
{
    CVrxTraceScope trace(kFileId, 8);
    if (!Look().ready)
        InitMenus(nullptr, {}, true);
    return Look().font;
}

void CKepMenu::Attach(QWidget* menu)
{
    CVrxTraceScope trace(kFileId, 9);
    menu_ = menu;
    if (menu_ != nullptr) {
        menu_->setProperty(kWrapperProperty, QVariant::fromValue(static_cast<void*>(this)));
        menu_->setStyle(KepMenuStyle::Instance());
        if (qobject_cast<QMenu*>(menu_) != nullptr) {
            // Removing the filter first keeps it installed once however often a menu is attached,
            // and the new installation puts it ahead of older filters, since Qt asks the latest
            // one first.
            menu_->removeEventFilter(&MenuLetters::Instance());
            menu_->installEventFilter(&MenuLetters::Instance());
        }
    }
    // With a null menu there are no actions, so this empties the records and the submenu wrappers.
    MakeOwnerDraw();
}

// A widget that was not attached lacks the property, and the empty variant converts to null.
CKepMenu* CKepMenu::FromHandle(const QWidget* menu)
{
    CVrxTraceScope trace(kFileId, 10);
    if (menu == nullptr)
        return nullptr;
    return static_cast<CKepMenu*>(menu->property(kWrapperProperty).value<void*>());
}

QList<QAction*> CKepMenu::Actions() const
{
    CVrxTraceScope trace(kFileId, 11);
    return menu_ != nullptr ? menu_->actions() : QList<QAction*>{};
}

KepColor CKepMenu::Scheme(uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 12);
    return CKepThemeXP().GetSchemeColor(element, scheme_);
}

void CKepMenu::SetColorScheme(uint16_t scheme)
{
    CVrxTraceScope trace(kFileId, 13);
    scheme_ = scheme;
    // Each wrapper passes the scheme on to its own submenus, so the whole tree below changes with
    // one call.
    for (const auto& sub : submenus_)
        sub->SetColorScheme(scheme);
    if (menu_ != nullptr)
        menu_->update();
}

// A submenu takes precedence over the id; without one, id 0 makes a separator and another id a
// command. Returns null when the wrapper has neither a popup nor a bar, or when a plain command is
// meant for a bar.
QAction* CKepMenu::AppendItem(const std::string& text, uint32_t flags, int id, QMenu* submenu)
{
    CVrxTraceScope trace(kFileId, 14);
    auto* menu = qobject_cast<QMenu*>(menu_);
    auto* bar = qobject_cast<QMenuBar*>(menu_);
    if (menu == nullptr && bar == nullptr)
        return nullptr;
    QAction* action = nullptr;
    if (submenu != nullptr) {
        // The title becomes the text of the submenu's action. Qt takes Unicode, while the texts
        // here are in code page 1252.
        submenu->setTitle(QString::fromStdString(Cp1252ToUtf8(text)));
        action = menu != nullptr ? menu->addMenu(submenu) : bar->addMenu(submenu);
    } else if (id == 0) {
        action = menu != nullptr ? menu->addSeparator() : bar->addSeparator();
    } else if (menu != nullptr) {
        action = KepAppendMenuCommand(menu, id, text);
    } else {
        return nullptr;  // a command directly in the bar is not a thing this program has
    }
    if (action != nullptr && (flags & MF_GRAYED))
        action->setEnabled(false);
    if (action != nullptr && (flags & MF_CHECKED)) {
        // Qt ignores setChecked on an action that is not checkable, so this has to come first.
        action->setCheckable(true);
        action->setChecked(true);
    }
    MakeOwnerDraw();
    return action;
}

int CKepMenu::FindRecord(const QAction* action) const
{
    CVrxTraceScope trace(kFileId, 15);
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->action == action)
            return static_cast<int>(i);
    return -1;
}

const KepMenuRecord* CKepMenu::GetRecord(int index) const
{
    CVrxTraceScope trace(kFileId, 16);
    return index >= 0 && index < GetItemCount() ? records_[static_cast<size_t>(index)].get() : nullptr;
}

// Rebuilds the records from the widget's current actions, then brings the submenu wrappers into
// line. The flags for greyed and checked are read afresh, so a change of an action's state shows
// in the records only after another call.
void CKepMenu::MakeOwnerDraw()
{
    CVrxTraceScope trace(kFileId, 17);
    // The old records are set aside, so that an action still present can be matched with what was
    // known about it.
    std::vector<std::unique_ptr<KepMenuRecord>> old = std::move(records_);
    records_.clear();
    for (QAction* action : Actions()) {
        auto record = std::make_unique<KepMenuRecord>();
        record->action = action;
        record->submenu = action->menu();
        if (action->isSeparator()) {
            record->flags = MF_SEPARATOR | MF_OWNERDRAW;
        } else {
            record->text = Utf8ToCp1252(action->text().toStdString());
            record->id = KepMenuCommandId(action);
            record->flags = MF_OWNERDRAW | (record->submenu != nullptr ? MF_POPUP : 0);
        }
        // A known item keeps what was recorded for it (its aligned text among others).
        for (auto& previous : old) {
            if (previous && previous->action == action) {
                if (record->text.empty() || StripMnemonics(LabelOf(previous->text)) == StripMnemonics(LabelOf(record->text))) {
                    const std::string aligned = previous->text;
                    record->text = aligned;
                }
                previous.reset();
                break;
            }
        }
        if (!action->isEnabled())
            record->flags |= MF_GRAYED;
        if (action->isChecked())
            record->flags |= MF_CHECKED;
        records_.push_back(std::move(record));
    }
    // Sub-menus: wrapped once, converted each time, in this menu's scheme.
    std::vector<std::unique_ptr<CKepMenu>> keep;
    for (const auto& record : records_) {
        if (record->submenu == nullptr)
            continue;
        std::unique_ptr<CKepMenu> wrapper;
        for (auto& sub : submenus_) {
            // A wrapper is recognised by the widget it wraps and moved over as it is, so its
            // address, which the submenu carries as a property, remains valid.
            if (sub && sub->menu_ == record->submenu) {
                wrapper = std::move(sub);
                break;
            }
        }
        if (!wrapper) {
            // Attach builds the records of the new wrapper and, through MakeOwnerDraw, wraps the
            // menus below it too.
            wrapper = std::make_unique<CKepMenu>(0);
            wrapper->Attach(record->submenu);
        } else {
            wrapper->MakeOwnerDraw();
        }
        wrapper->scheme_ = scheme_;
        keep.push_back(std::move(wrapper));
    }
    // Wrappers that were not moved to the new list are destroyed here, because their submenus no
    // longer belong to this menu.
    submenus_ = std::move(keep);
}

bool CKepMenu::ReplacePopup(int position, QMenu* submenu, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 18);
    if (submenu == nullptr) {
        AssertFail(kCheckNotAMenu);
        return false;
    }
    // Brings the records up to date first, so that the position is checked against the actions the
    // menu has now.
    MakeOwnerDraw();
    if (position < 0 || position >= GetItemCount())
        return false;
    // The wrapper goes while the record still names the old submenu; after the rebuild it could
    // not be looked up by position.
    DeleteSubmenuWrapper(position);
    QAction* old = records_[static_cast<size_t>(position)]->action;
    submenu->setTitle(QString::fromStdString(Cp1252ToUtf8(text)));
    // The new submenu goes in before the old action, which is removed afterwards, so the new one
    // ends up at the same position.
    if (auto* menu = qobject_cast<QMenu*>(menu_))
        menu->insertMenu(old, submenu);
    else if (auto* bar = qobject_cast<QMenuBar*>(menu_))
        bar->insertMenu(old, submenu);
    menu_->removeAction(old);
    // Records the new action and gives the new submenu its wrapper.
    MakeOwnerDraw();
    return true;
}

// Removes only the wrapper; the QMenu itself and the record that points to it stay. False when the
// position has no submenu or the submenu no wrapper.
bool CKepMenu::DeleteSubmenuWrapper(int position)
{
    CVrxTraceScope trace(kFileId, 19);
    const KepMenuRecord* record = GetRecord(position);
    if (record == nullptr || record->submenu == nullptr)
        return false;
    const auto it = std::find_if(submenus_.begin(), submenus_.end(), [&](const auto& sub) { return sub->menu_ == record->submenu; });
    if (it == submenus_.end())
        return false;
    submenus_.erase(it);
    return true;
}

// Submenu wrappers are destroyed from the last to the first, each clearing its own tree. Taking
// the property off the widget keeps FromHandle from returning a wrapper that is gone; the shared
// key filter then lets the keys through.
void CKepMenu::DestroyAll()
{
    CVrxTraceScope trace(kFileId, 20);
    while (!submenus_.empty())
        submenus_.pop_back();
    records_.clear();
    if (menu_ != nullptr)
        menu_->setProperty(kWrapperProperty, QVariant());
}

// Looks through its own records before it goes down into the submenus, and returns the wrapper
// that directly holds the submenu. The argument must not be null, as the record of a plain command
// has a null submenu and would match.
CKepMenu* CKepMenu::FindMenuWithSubmenu(const QMenu* submenu)
{
    CVrxTraceScope trace(kFileId, 21);
    for (const auto& record : records_)
        if (record->submenu == submenu)
            return this;
    for (const auto& sub : submenus_)
        if (CKepMenu* found = sub->FindMenuWithSubmenu(submenu))
            return found;
    return nullptr;
}

// Answers from the record for a wrapped menu, so the text may contain the padding of
// AlignAccelerators. Without a wrapper the action's text is converted instead. A position out of
// range gives an empty string.
std::string CKepMenu::GetItemText(QWidget* menu, int position)
{
    CVrxTraceScope trace(kFileId, 22);
    if (CKepMenu* wrapper = FromHandle(menu)) {
        const KepMenuRecord* record = wrapper->GetRecord(position);
        return record != nullptr ? record->text : std::string();
    }
    const QList<QAction*> actions = menu != nullptr ? menu->actions() : QList<QAction*>{};
    return position >= 0 && position < actions.size() ? Utf8ToCp1252(actions[position]->text().toStdString()) : std::string();
}

// Gives the text as it appears on screen: "Save && E&xit" becomes "Save & Exit". A single
// ampersand at the very end is dropped.
std::string CKepMenu::StripMnemonics(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 23);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        if (text[i] != '&')
            out += text[i];
    }
    return out;
}

// Pads the labels with spaces until the accelerators start at about the same place. The width to
// reach is that of the widest label plus one space, and labels without an accelerator count too.
// With 60 to reach and a space 4 wide, a label of 41 gets five spaces and ends at 61, so the
// columns differ by less than one space.
void CKepMenu::AlignAccelerators()
{
    CVrxTraceScope trace(kFileId, 24);
    MeasureDC measure;
    int widest = 0;
    for (const auto& record : records_)
        widest = std::max(widest, measure.dc().GetTextExtent(StripMnemonics(LabelOf(record->text)) + " ").cx);
    for (const auto& record : records_) {
        const size_t tab = record->text.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string label = record->text.substr(0, tab);
        while (measure.dc().GetTextExtent(StripMnemonics(label)).cx < widest)
            label += ' ';
        record->text = label + record->text.substr(tab);
    }
}

// Finds the item for a typed letter, ignoring case. The result holds the position in the low 16
// bits and MNC_EXECUTE or MNC_SELECT in the high ones, as a WM_MENUCHAR answer does. As neither
// code is 0, a result of 0 can only mean that nothing was found, even though position 0 is valid.
uint32_t CKepMenu::OnMenuChar(char character, int current)
{
    CVrxTraceScope trace(kFileId, 25);
    // A different number of items shows that actions were added or removed since the records were
    // made.
    if (GetItemCount() != Actions().size())
        MakeOwnerDraw();
    const int wanted = std::tolower(static_cast<unsigned char>(character));
    std::vector<int> holders;
    for (int i = 0; i < GetItemCount(); ++i) {
        const KepMenuRecord& record = *records_[static_cast<size_t>(i)];
        // An item kept out of sight or greyed is not there to be chosen.
        if (record.action != nullptr && (!record.action->isVisible() || !record.action->isEnabled()))
            continue;
        if ((record.flags & MF_SEPARATOR) == 0 && std::tolower(static_cast<unsigned char>(MnemonicOf(record.text))) == wanted)
            holders.push_back(i);
    }
    // Items without a mnemonic report 0, so a wanted character of 0 would match them; it is
    // refused here.
    if (wanted == 0 || holders.empty())
        return 0;
    // A letter that belongs to one item alone chooses it at once.
    if (holders.size() == 1)
        return static_cast<uint32_t>(holders.front()) | MNC_EXECUTE << 16;
    // Several items share the letter, so it only moves the highlight to the next of them and wraps
    // round. With holders 1, 4 and 6, a current item of 4 leads to 6, while 6 leads back to 1;
    // with none highlighted, -1 leads to 1.
    const auto next = std::find_if(holders.begin(), holders.end(), [current](int at) { return at > current; });
    return static_cast<uint32_t>(next != holders.end() ? *next : holders.front()) | MNC_SELECT << 16;
}

// Returns false for keys that Qt should handle itself: arrows, Enter, the space bar and
// combinations with Ctrl or Meta. A printable character in a popup is used up here even without a
// match, so Qt's own search for mnemonics does not run as well.
bool CKepMenu::OnMenuKey(const QKeyEvent& key)
{
    CVrxTraceScope trace(kFileId, 49);
    auto* menu = qobject_cast<QMenu*>(menu_);
    if (menu == nullptr || key.text().size() != 1 || !key.text().at(0).isPrint() || key.text().at(0).isSpace() ||
        (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0)
        return false;
    const std::string typed = Utf8ToCp1252(key.text().toStdString());
    // The records hold single-byte text, so only a character that converts to one byte can be
    // compared with them.
    if (typed.size() != 1)
        return false;
    if (GetItemCount() != Actions().size())
        MakeOwnerDraw();
    // Without a highlighted action FindRecord returns -1, and the search starts at the top.
    const uint32_t result = OnMenuChar(typed[0], FindRecord(menu->activeAction()));
    const auto position = static_cast<int>(result & 0xFFFF);
    // No available item has that mnemonic: the key is ignored, the menu stays as it is.
    if (result == 0 || position >= GetItemCount())
        return true;
    QAction* action = records_[static_cast<size_t>(position)]->action;
    menu->setActiveAction(action);
    if ((result >> 16) == MNC_EXECUTE) {
        // Chosen as Enter chooses the highlighted item: it runs, or its submenu opens.
        QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The event passes through the key filter again. It carries no text, so OnMenuKey declines
        // it and the menu handles it as a real Enter.
        QCoreApplication::sendEvent(menu, &choose);
    }
    return true;
}

// For a popup, the fixed addition covers the image column and the margins beside the text. A text
// 80 wide in a font of height -12 gives 127 by 23 when themed and 129 by 22 in the classic look. A
// bar item has the width of its text alone.
KepSize CKepMenu::MeasureItem(int index) const
{
    CVrxTraceScope trace(kFileId, 26);
    const KepMenuRecord* record = GetRecord(index);
    if (record == nullptr)
        return {0, 0};
    const bool themed = IsThemed();
    // Separators report no width, so they do not widen the menu.
    if (record->flags & MF_SEPARATOR)
        return {0, themed ? 3 : 5};
    MeasureDC measure;
    std::string text = StripMnemonics(record->text);
    // The first tab counts as four spaces, which keeps a gap between the label and its
    // accelerator.
    if (const size_t tab = text.find('\t'); tab != std::string::npos)
        text.replace(tab, 1, "    ");
    const int w = measure.dc().GetTextExtent(text).cx;
    if (menuBar_ != 0)
        return {w, MenuHeight() - 1};
    return {w + (themed ? 47 : 49), std::max(MenuHeight(), themed ? 23 : 22)};
}

void CKepMenu::DrawCheckMark(KepDC& dc, const KepRect& rect, KepColor color, bool raised)
{
    CVrxTraceScope trace(kFileId, 27);
    const int cx = rect.left + rect.Width() / 2;
    const int cy = rect.top + rect.Height() / 2;
    const int k = raised ? 1 : 0;
    // Seven columns, one pixel wide, given as offsets from the centre: x, top, and the bottom just
    // past the last pixel. {-1, 1, 4} covers three rows, or two when raised takes one off at the
    // bottom.
    static constexpr int kColumns[7][3] = {{-3, -1, 2}, {-2, 0, 3}, {-1, 1, 4}, {0, 0, 3}, {1, -1, 2}, {2, -2, 1}, {3, -3, 0}};
    for (const auto& c : kColumns)
        dc.FillSolidRect(KepRect{cx + c[0], cy + c[1], cx + c[0] + 1, cy + c[2] - k}, color);
}

void CKepMenu::DrawItem(KepDC& dc, int index, const KepRect& rect, uint32_t state) const
{
    CVrxTraceScope trace(kFileId, 28);
    const KepMenuRecord* record = GetRecord(index);
    if (record == nullptr)
        return;
    dc.SetBkMode(TRANSPARENT);
    // The caller's font is put back at the end, after the item has been drawn.
    const KepLogFont old = dc.SelectFont(GetMenuFont());
    const bool themed = IsThemed();
    if (menuBar_ != 0)
        DrawBarItem(dc, *record, rect, state, themed);
    else
        DrawPopupItem(dc, *record, rect, state, themed);
    dc.SelectFont(old);
}

void CKepMenu::DrawLabel(KepDC& dc, const KepMenuRecord& record, KepRect text, uint32_t state, KepColor color) const
{
    CVrxTraceScope trace(kFileId, 29);
    dc.SetTextColor(color);
    // The label ends at the first tab and the accelerator begins after the last one, so anything
    // between two tabs is not drawn.
    const size_t firstTab = record.text.find('\t');
    const size_t lastTab = record.text.rfind('\t');
    const std::string label = firstTab == std::string::npos ? record.text : record.text.substr(0, firstTab);
    const int height = Look().textHeight;
    // Centres the line by the font's height: 15 in a row of 23 starts 4 below the top.
    const int y = text.top + (text.Height() - height) / 2;
    if (state & ODS_NOACCEL) {
        dc.TextOut(text.left, y, StripMnemonics(label));
    } else {
        VrxDrawMnemonicText(dc, text.left, y, text, label, false);
    }
    // The classic look leaves out an accelerator that stands alone, without a label.
    const bool accelerator = firstTab != std::string::npos && lastTab + 1 < record.text.size() && (IsThemed() || lastTab != 0);
    if (accelerator) {
        KepRect accel = text;
        // Keeps the accelerator clear of the right edge, where the submenu arrow takes the last 10
        // pixels.
        accel.right -= 16;
        dc.DrawText(record.text.substr(lastTab + 1), accel, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void CKepMenu::DrawBarItem(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, uint32_t state, bool themed) const
{
    CVrxTraceScope trace(kFileId, 30);
    KepRect r = rect;
    if (themed) {
        // Hot tracking is tested before selection, so an item with both flags gets the hot
        // colours. The classic branch below tests them the other way round.
        if (state & ODS_HOTLIGHT) {
            dc.FillSolidRect(r, Scheme(13));
            dc.Draw3dRect(r, Scheme(12), Scheme(12));
        } else if (state & ODS_SELECTED) {
            dc.FillSolidRect(r, Scheme(16));
            dc.Draw3dRect(r, Scheme(19), Scheme(19));
            // Paints over the bottom edge of the border between its corners with the bar's normal
            // colour, so that the box of the open item is open at the bottom.
            dc.FillSolidRect(KepRect{r.left + 1, r.bottom - 1, r.right - 1, r.bottom}, Scheme(10));
        } else {
            dc.FillSolidRect(r, Scheme(10));
        }
    } else {
        dc.FillSolidRect(r, KepGetSysColor(COLOR_MENU));
        // The classic edge is drawn one pixel further in: sunken for the selected item, raised for
        // the hot one. The text is still centred in the full rectangle.
        r = KepRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        if (state & ODS_SELECTED) {
            dc.FillSolidRect(r, KepGetSysColor(COLOR_MENU));
            dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
        } else if (state & ODS_HOTLIGHT) {
            dc.Draw3dRect(r, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
        }
    }
    const KepColor color = !themed && (state & ODS_INACTIVE) ? KepGetSysColor(COLOR_GRAYTEXT) : KepGetSysColor(COLOR_MENUTEXT);
    dc.SetTextColor(color);
    // The width is measured without the ampersands, since they take no room on screen; otherwise
    // the text would sit too far left.
    const std::string shown = StripMnemonics(record.text);
    const KepSize extent = dc.GetTextExtent(shown);
    const int x = rect.left + (rect.Width() - extent.cx) / 2;
    const int y = rect.top + (rect.Height() - Look().textHeight) / 2;
    if (state & ODS_NOACCEL)
        dc.TextOut(x, y, shown);
    else
        VrxDrawMnemonicText(dc, x, y, rect, record.text, false);
}

void CKepMenu::DrawPopupItem(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, uint32_t state, bool themed) const
{
    CVrxTraceScope trace(kFileId, 31);
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    const bool grayed = (state & ODS_GRAYED) != 0;
    const bool selected = (state & ODS_SELECTED) != 0;
    const bool checked = (state & ODS_CHECKED) != 0;
    CKepIconManager* icons = Look().icons;
    // An icon of 0 means none, whether there is no manager or the item has no command id.
    const uint32_t icon = icons != nullptr && record.id != 0 ? icons->GetCommandIcon(static_cast<uint32_t>(record.id)) : 0;
    if (themed) {
        const KepColor background = BlendColors(KepGetSysColor(COLOR_WINDOW), 0, 2);
        // The background of a row that is not selected, shared with separators. The image column
        // is painted after the row, because it lies on top of it.
        const auto plain = [&] {
            dc.FillSolidRect(rect, background);
            // The mask keeps the index within the four gradients, whatever scheme has been set.
            const KepColorArray& gradient = Look().gradients[scheme_ & 3];
            const KepRect column{l, t, l + kImageColumn, b};
            if (gradient.empty())
                dc.FillSolidRect(column, background);
            else
                DrawGradient(dc, column, &gradient, 0, false);
        };
        if (record.flags & MF_SEPARATOR) {
            plain();
            // The line starts at 30, to the right of the image column, which is 23 wide.
            dc.FillSolidRect(KepRect{l + 30, t + (b - t) / 2, r, t + (b - t) / 2 + 1}, Scheme(20));
            return;
        }
        const KepColor text = grayed ? KepGetSysColor(COLOR_GRAYTEXT) : KepGetSysColor(COLOR_MENUTEXT);
        const KepRect box{l + 1, t + 1, l + 22, b - 1};
        // Centres the icon's square: a row of 23 puts it 4 below the top. In a row lower than the
        // icon the offset stays at 0 and does not go above the row.
        const KepRect square{l + 4, t + std::max(0, (b - t - 15) / 2), l + 20, t + std::max(0, (b - t - 15) / 2) + 16};
        if (selected) {
            dc.FillSolidRect(rect, Scheme(13));
            dc.Draw3dRect(rect, Scheme(12), Scheme(12));
        } else {
            plain();
        }
        // A greyed item shows its icon in a greyed form but neither the check box nor the check
        // mark.
        if (grayed) {
            if (icon != 0)
                icons->DrawIcon(dc, icon, square, scheme_ != 0 ? 4 : 3, 0);
        } else {
            if (checked) {
                dc.FillSolidRect(box, Scheme(selected ? 15 : 14));
                dc.Draw3dRect(box, Scheme(12), Scheme(12));
            }
            // An icon takes the place of the check mark; the box behind it then is what shows the
            // checked state.
            if (icon != 0)
                icons->DrawIcon(dc, icon, square, selected && !checked ? 2 : 1, 0);
            else if (checked)
                DrawCheckMark(dc, box, text, true);
        }
        DrawLabel(dc, record, KepRect{l + 31, t, r, b}, state, text);
        DrawSubmenuArrow(dc, record, rect, text);
        return;
    }
    // The classic look.
    dc.FillSolidRect(rect, KepGetSysColor(COLOR_MENU));
    if (record.flags & MF_SEPARATOR) {
        const int y = t + (b - t) / 2 - 1;
        dc.FillSolidRect(KepRect{l, y, r, y + 1}, KepGetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(KepRect{l, y + 1, r, y + 2}, KepGetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    // A 20 pixel square for the image, centred in the row: in a row of 22 it starts one pixel
    // below the top.
    KepRect image{l, t + std::max(0, (b - t - 20) / 2), l + 20, t + std::max(0, (b - t - 20) / 2) + 20};
    // With an icon or a check mark the highlight begins to the right of the image, so the image
    // keeps its own background. Without either it covers the whole row.
    if (selected)
        dc.FillSolidRect(KepRect{icon != 0 || checked ? l + 21 : l, t, r, b}, KepGetSysColor(COLOR_HIGHLIGHT));
    const KepRect square{image.left + 1, image.top + 1, image.right - 1, image.bottom - 1};
    // A check mark without an icon gets a box that is smaller by two pixels on each side.
    if (icon == 0)
        image = KepRect{image.left + 2, image.top + 2, image.right - 2, image.bottom - 2};
    if (grayed) {
        if (icon != 0)
            icons->DrawIcon(dc, icon, square, 3, 0);
    } else {
        if (checked && !selected)
            dc.FillSolidRect(image, LightenColor(KepGetSysColor(COLOR_BTNFACE)));
        // Checked looks pressed in and a selected icon looks raised; the two edges use the same
        // colours in opposite order.
        if (checked)
            dc.Draw3dRect(image, KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNHIGHLIGHT));
        else if (selected && icon != 0)
            dc.Draw3dRect(image, KepGetSysColor(COLOR_BTNHIGHLIGHT), KepGetSysColor(COLOR_BTNSHADOW));
        if (icon != 0)
            icons->DrawIcon(dc, icon, square, 1, 0);
        else if (checked)
            DrawCheckMark(dc, image, KepGetSysColor(COLOR_MENUTEXT), false);
    }
    const KepRect text{l + 25, t, r, b};
    if (grayed) {
        // The etched look of disabled text: a light copy one pixel to the right and down, then the
        // grey text over it. In the other order the light copy would cover the grey.
        DrawLabel(dc, record, KepRect{text.left + 1, text.top + 1, text.right + 1, text.bottom + 1}, state, KepGetSysColor(COLOR_BTNHIGHLIGHT));
        DrawLabel(dc, record, text, state, KepGetSysColor(COLOR_GRAYTEXT));
    } else {
        DrawLabel(dc, record, text, state, KepGetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
    DrawSubmenuArrow(dc, record, rect, KepGetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
}

void CKepMenu::DrawSubmenuArrow(KepDC& dc, const KepMenuRecord& record, const KepRect& rect, KepColor colour) const
{
    CVrxTraceScope trace(kFileId, 32);
    // An item that opens a submenu says so with a small arrow at its right end.
    if ((record.flags & MF_POPUP) == 0 || menuBar_ != 0)
        return;
    const int x = rect.right - 10;
    const int middle = (rect.top + rect.bottom) / 2;
    // Four columns of 7, 5, 3 and 1 pixels, centred on the row, make a triangle that points right.
    for (int i = 0; i < 4; ++i)
        dc.FillSolidRect(KepRect{x + i, middle - 3 + i, x + i + 1, middle + 4 - i}, colour);
}

void CKepMenu::DrawMenuFrame(KepDC& dc, const KepRect& window, const KepRect& client) const
{
    CVrxTraceScope trace(kFileId, 33);
    const KepColor ring = Scheme(11);
    // Top and bottom bands span the whole width and the side bands only the client's height, so
    // the ring is filled without overlap before the border is drawn on it.
    dc.FillSolidRect(KepRect{window.left, window.top, window.right, client.top}, ring);
    dc.FillSolidRect(KepRect{window.left, client.bottom, window.right, window.bottom}, ring);
    dc.FillSolidRect(KepRect{window.left, client.top, client.left, client.bottom}, ring);
    dc.FillSolidRect(KepRect{client.right, client.top, window.right, client.bottom}, ring);
    dc.Draw3dRect(window, Scheme(19), Scheme(19));
    // Dropped from the bar: the part of the top row under the open bar item takes the ring's
    // colour, so the popup and its item read as one shape.
    const CKepMenu* parent = GetParentMenu();
    // There is no joint with the item for a popup below another popup, for a bar that has not
    // recorded an item's rectangle, or for a popup that does not start below the top of that item.
    if (parent == nullptr || !parent->IsMenuBar() || parent->lastItemRect_.Width() <= 0
        || parent->lastItemRect_.top >= popup_.top)
        return;
    // Subtracting popup_.left turns the item's position into one within the window, and the limits
    // spare the popup's corners. With the window at 0 and item and popup both starting at 100, an
    // item that ends at 150 opens the border from 1 to 49.
    const int left = std::max(window.left + 1, window.left + parent->lastItemRect_.left - popup_.left + 1);
    const int right = std::min(window.right - 1, window.left + parent->lastItemRect_.right - popup_.left - 1);
    if (left < right)
        dc.FillSolidRect(KepRect{left, window.top, right, window.top + 1}, ring);
}

// Qt knows which widgets hold the action that opens this popup. The first of them with a wrapper
// is the parent; the popup itself is skipped, and null means that it hangs in no wrapped menu.
CKepMenu* CKepMenu::GetParentMenu() const
{
    CVrxTraceScope trace(kFileId, 37);
    const auto* menu = qobject_cast<const QMenu*>(menu_);
    if (menu == nullptr)
        return nullptr;
    for (QObject* holder : menu->menuAction()->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(holder);
        if (widget == nullptr || widget == menu_)
            continue;
        if (CKepMenu* wrapper = FromHandle(widget))
            return wrapper;
    }
    return nullptr;
}

// Walks the menu tree and lets build replace the placeholder items of popups, whose text comes
// from the resources. Placeholders directly in a bar are left alone.
void KepExpandDynamicMenus(QWidget* menu, const std::function<void(QMenu*, int)>& build)
{
    CVrxTraceScope trace(kFileId, 34);
    if (menu == nullptr)
        return;
    const std::string placeholder = KepLoadString(6286);
    // The size is read again on each round, because build may change it.
    for (int position = 0; position < menu->actions().size(); ++position) {
        QAction* action = menu->actions().at(position);
        if (QMenu* sub = action->menu()) {
            KepExpandDynamicMenus(sub, build);
            continue;
        }
        auto* popup = qobject_cast<QMenu*>(menu);
        // An empty placeholder has to be ruled out, since separators have an empty text and would
        // match it.
        if (popup == nullptr || placeholder.empty() || CKepMenu::GetItemText(menu, position) != placeholder)
            continue;
        const auto before = menu->actions().size();
        build(popup, position);
        // Steps over what build put in. If the placeholder at 2 gives way to three items, the menu
        // grows by 2 and the walk goes on at 5. If it is only removed, the position goes back by
        // one and the item that moved up is still looked at.
        position += static_cast<int>(menu->actions().size() - before);
        // GetItemText reads the records of a wrapped menu, so they have to be renewed before the
        // next position is compared.
        if (CKepMenu* wrapper = CKepMenu::FromHandle(menu))
            wrapper->MakeOwnerDraw();
    }
}
