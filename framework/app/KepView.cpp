/*
 * Shows one entry at a time out of groups of entries, each tying a key to a layout and a zone
 * object. SelectEntry asks the zone being left, moves the current indexes, activates the new zone
 * and refreshes the windows. Relayout turns the current entry's layout into laidOut_, frames_ and
 * dividers_, which painting, cursor and divider dragging rely on until the next call. Commands,
 * menus and status texts go to the current zone. groups_ and entries_ are parallel and must change
 * together.
 */
#include "framework/app/KepView.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepViewZone.h"
#include "framework/frame/KepDialogBar.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/KepDispatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1112;

// Cuts a docked strip off a rectangle. From 0..100 both ways, a cut 0..30 wide and 0..100 high
// leaves 30..100 wide; one only 50 high changes nothing. A cut that covers everything leaves an
// empty rectangle.
KepRect Subtract(const KepRect& from, const KepRect& cut)
{
    CVrxTraceScope trace(kFileId, 6);
    // As SubtractRect: only a cut that spans a whole side shortens the rectangle.
    KepRect r = from;
    if (cut.left <= r.left && cut.right >= r.right) {
        if (cut.top <= r.top && cut.bottom > r.top)
            r.top = std::min(cut.bottom, r.bottom);
        else if (cut.bottom >= r.bottom && cut.top < r.bottom)
            r.bottom = std::max(cut.top, r.top);
    } else if (cut.top <= r.top && cut.bottom >= r.bottom) {
        if (cut.left <= r.left && cut.right > r.left)
            r.left = std::min(cut.right, r.right);
        else if (cut.right >= r.right && cut.left < r.right)
            r.right = std::max(cut.left, r.left);
    }
    return r;
}

bool Contains(const KepRect& r, KepPoint p)
{
    CVrxTraceScope trace(kFileId, 7);
    // The right and bottom edges do not belong to the rectangle, so a point on the border of two
    // neighbours hits only one.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The drag lines over everything the view shows: nested dotted rectangles that invert what
// lies below them.
class KepDragLines : public QWidget {
public:
    explicit KepDragLines(CKepView* view)
        : QWidget(view)
        , view_(view)
    {
        CVrxTraceScope trace(kFileId, 8);
        // The lines lie on top of the view but must not take its mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a background fill, what lies below stays visible between the dots.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        CVrxTraceScope trace(kFileId, 9);
        QPainter painter(this);
        // The difference with white inverts each colour channel: 200 becomes 55.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        for (KepRect r : view_->GetDragLines()) {
            // Fills a divider by drawing outlines one inside the other. Each pass takes a pixel
            // off every side, so a strip 4 pixels wide gets two outlines and one a single pixel
            // wide gets none.
            while (r.right - r.left > 1 && r.bottom - r.top > 1) {
                painter.drawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
                r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            }
        }
    }

private:
    CKepView* view_;
};
} // namespace

CKepView::CKepView(CKepDoc* document, QWidget* parent)
    : QWidget(parent)
    , document_(document)
{
    CVrxTraceScope trace(kFileId, 10);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive without a pressed button, or the cursor would not change over a divider.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The zone hears which window the view took the focus from: the last one that held it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Skips the view itself, so lastFocus_ still names the previous window when focusInEvent
        // hands it to the zone. When the focus leaves for no widget, null is stored.
        focusWatch_ = connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != this)
                lastFocus_ = now;
        });
    }
}

CKepView::~CKepView()
{
    CVrxTraceScope trace(kFileId, 11);
    // The children go after the members: a focus leaving them must not reach this object.
    disconnect(focusWatch_);
    laidOut_.clear();
    layouts_.clear();
    // Without notification no zone is activated while the view is being taken apart. Going from
    // the last group down moves no other group.
    while (!groups_.empty())
        RemoveGroup(GetGroupCount() - 1, false);
}

void CKepView::SetFonts(const KepViewFonts& fonts)
{
    CVrxTraceScope trace(kFileId, 12);
    fonts_ = fonts;
    hasFonts_ = true;
    // Relayout places windows within zoneArea_, so the rectangles are worked out before it runs.
    RecalcRects();
    Relayout();
    RecalcTabSizes();
    UpdateEntryScroll();
    UpdateGroupScroll();
    BuildGroupBitmaps(true);
    update();
}

void CKepView::SetEntryTabSide(uint16_t side)
{
    CVrxTraceScope trace(kFileId, 13);
    // Values 0 to 2 are accepted. Relayout takes a pixel off the top of the zone area for 1 and
    // off the bottom for 2.
    if (side == entrySide_ || side > 2)
        return;
    entrySide_ = side;
    RecalcRects();
    Relayout();
    update();
}

void CKepView::SetGroupTabSide(uint16_t side)
{
    CVrxTraceScope trace(kFileId, 14);
    // The same range as for the entry tabs, but here Relayout trims the left edge for 1 and the
    // right edge for 2.
    if (side == groupSide_ || side > 2)
        return;
    groupSide_ = side;
    RecalcRects();
    Relayout();
    update();
}

bool CKepView::AddGroup(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 15);
    return InsertGroup(GetGroupCount(), name);
}

bool CKepView::InsertGroup(int index, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 16);
    // An index equal to the count is valid and appends.
    if (index < 0 || index > GetGroupCount())
        return false;
    auto group = std::make_unique<KepViewGroup>();
    group->name = name;
    groups_.insert(groups_.begin() + index, std::move(group));
    entries_.insert(entries_.begin() + index, std::vector<std::unique_ptr<KepViewEntry>>{});
    // Keeps the same group current: with group 1 current, an insert at 0 or 1 makes it group 2.
    if (currentGroup_ != kNone && index <= currentGroup_)
        ++currentGroup_;
    BuildGroupBitmaps(false);
    UpdateGroupScroll();
    InvalidateGroupStrip();
    return true;
}

// Destroys the group with its entries. With notify set, the choice of the current group follows
// the removal and a replacement is activated. Without it the index is only brought back into
// range, which suits callers that empty the whole view.
bool CKepView::RemoveGroup(int index, bool notify)
{
    CVrxTraceScope trace(kFileId, 17);
    if (index < 0 || index >= GetGroupCount())
        return false;
    groups_.erase(groups_.begin() + index);
    entries_.erase(entries_.begin() + index);
    if (notify) {
        // A group before the current one is gone, so the current one has moved down by one.
        if (currentGroup_ != kNone && currentGroup_ > index) {
            --currentGroup_;
        } else if (currentGroup_ == index) {
            if (groups_.empty()) {
                currentGroup_ = kNone;
                OnActivate(kNone, kNone);
            } else {
                // The group that slid into the gap becomes current, or the last one if there is
                // none: with groups 0 to 2 and 2 current, removing 2 selects 1.
                currentGroup_ = std::min(index, GetGroupCount() - 1);
                OnActivate(currentGroup_, groups_[static_cast<size_t>(currentGroup_)]->currentEntry);
            }
        }
        UpdateEntryScroll();
        InvalidateEntryStrip();
    } else if (currentGroup_ != kNone && currentGroup_ >= GetGroupCount()) {
        currentGroup_ = groups_.empty() ? kNone : GetGroupCount() - 1;
    }
    UpdateGroupScroll();
    InvalidateGroupStrip();
    return true;
}

bool CKepView::AddEntry(int group, const std::string& name, uint16_t key, uint16_t layoutId, CKepViewZone* zone)
{
    CVrxTraceScope trace(kFileId, 18);
    return InsertEntry(group, GetEntryCount(group), name, key, layoutId, zone);
}

// Adds an entry without selecting it. It fails for a bad group or position, and for a key already
// used in any group, because FindEntry, GetZone and SelectEntryByKey rely on a key naming one
// entry.
bool CKepView::InsertEntry(int group, int position, const std::string& name, uint16_t key, uint16_t layoutId,
                           CKepViewZone* zone)
{
    CVrxTraceScope trace(kFileId, 19);
    if (group < 0 || group >= GetGroupCount() || position < 0 || position > GetEntryCount(group))
        return false;
    int g = 0;
    int e = 0;
    if (FindEntry(key, g, e))
        return false;
    auto entry = std::make_unique<KepViewEntry>();
    entry->name = name;
    entry->key = key;
    entry->layoutId = layoutId;
    entry->zone = zone;
    auto& list = entries_[static_cast<size_t>(group)];
    list.insert(list.begin() + position, std::move(entry));
    int& current = groups_[static_cast<size_t>(group)]->currentEntry;
    // The current entry keeps its place as the list grows before it: with entry 2 current, an
    // insert at 2 makes it 3.
    if (current != kNone && position <= current)
        ++current;
    // Only the shown group's entries appear in the strip, so other groups need no redraw.
    if (group == currentGroup_) {
        UpdateEntryScroll();
        InvalidateEntryStrip();
    }
    return true;
}

// Takes ownership of the layout on every path, so the caller must not use the pointer afterwards.
// A null layout removes the one stored under the id.
void CKepView::SetLayout(uint16_t layoutId, CKepViewLayout* layout)
{
    CVrxTraceScope trace(kFileId, 1);
    std::unique_ptr<CKepViewLayout> owned(layout);
    const auto found = layouts_.find(layoutId);
    if (found != layouts_.end()) {
        // An equal layout changes nothing: the stored object stays, the new one is deleted and the
        // windows are not moved.
        if (owned && found->second->IsEqual(owned.get()))
            return;
        layouts_.erase(found);
        if (owned)
            layouts_[layoutId] = std::move(owned);
    } else {
        if (!owned)
            return;
        layouts_[layoutId] = std::move(owned);
    }
    // Other entries pick up the new layout when they are shown and Relayout looks it up by id.
    if (const KepViewEntry* entry = GetCurrentEntry(); entry != nullptr && entry->layoutId == layoutId)
        Relayout();
}

const CKepViewLayout* CKepView::GetLayout(uint16_t layoutId) const
{
    CVrxTraceScope trace(kFileId, 20);
    const auto found = layouts_.find(layoutId);
    return found != layouts_.end() ? found->second.get() : nullptr;
}

const KepViewGroup* CKepView::GetGroup(int index) const
{
    CVrxTraceScope trace(kFileId, 21);
    // The none value fails this test too, so callers may pass currentGroup_ unchecked.
    return index >= 0 && index < GetGroupCount() ? groups_[static_cast<size_t>(index)].get() : nullptr;
}

int CKepView::GetEntryCount(int group) const
{
    CVrxTraceScope trace(kFileId, 22);
    return group >= 0 && group < GetGroupCount() ? static_cast<int>(entries_[static_cast<size_t>(group)].size()) : 0;
}

const KepViewEntry* CKepView::GetEntry(int group, int index) const
{
    CVrxTraceScope trace(kFileId, 23);
    if (index == kNone || index < 0 || index >= GetEntryCount(group))
        return nullptr;
    return entries_[static_cast<size_t>(group)][static_cast<size_t>(index)].get();
}

// Searches the groups in order. The output arguments are written only when the key is found.
bool CKepView::FindEntry(uint16_t key, int& group, int& index) const
{
    CVrxTraceScope trace(kFileId, 24);
    for (int g = 0; g < GetGroupCount(); ++g) {
        for (int e = 0; e < GetEntryCount(g); ++e) {
            if (GetEntry(g, e)->key == key) {
                group = g;
                index = e;
                return true;
            }
        }
    }
    return false;
}

CKepViewZone* CKepView::GetZone(uint16_t key) const
{
    CVrxTraceScope trace(kFileId, 25);
    int group = 0;
    int index = 0;
    // Null means either an unknown key or an entry without a zone.
    return FindEntry(key, group, index) ? GetEntry(group, index)->zone : nullptr;
}

// Resolves the current group and then that group's own current entry. Null when either is missing,
// which the forwarding methods below turn into "not handled".
const KepViewEntry* CKepView::GetCurrentEntry() const
{
    CVrxTraceScope trace(kFileId, 26);
    const KepViewGroup* group = GetGroup(currentGroup_);
    return group != nullptr ? GetEntry(currentGroup_, group->currentEntry) : nullptr;
}

KepViewEntry* CKepView::CurrentEntry()
{
    CVrxTraceScope trace(kFileId, 27);
    return const_cast<KepViewEntry*>(GetCurrentEntry());
}

uint16_t CKepView::GetCurrentKey() const
{
    CVrxTraceScope trace(kFileId, 28);
    const KepViewEntry* entry = GetCurrentEntry();
    // 0 means no current entry.
    return entry != nullptr ? entry->key : 0;
}

CKepViewZone* CKepView::GetCurrentZoneObject() const
{
    CVrxTraceScope trace(kFileId, 29);
    const KepViewEntry* entry = GetCurrentEntry();
    return entry != nullptr ? entry->zone : nullptr;
}

// Makes an entry current and shows it. Passing the none value for the entry means the one the
// group had last, which is then activated again even if it is already on show. Returns false for
// bad indexes or when the current zone refuses to be left; nothing has changed in either case.
bool CKepView::SelectEntry(int group, int entry, bool ensureVisible)
{
    CVrxTraceScope trace(kFileId, 2);
    if (group < 0 || group >= GetGroupCount())
        return false;
    if (entry != kNone && (entry < 0 || entry >= GetEntryCount(group)))
        return false;
    KepViewGroup& target = *groups_[static_cast<size_t>(group)];
    bool changed = false;
    if (entry == kNone) {
        entry = target.currentEntry;
        // Forces the activation past the shortcut below: with entry 2 current, asking for the
        // group alone activates entry 2 again.
        changed = entry != kNone;
    }
    // The current entry again: nothing to ask or to activate.
    if (group == currentGroup_ && entry == target.currentEntry && !changed)
        return true;
    // Must come before the indexes change, because CanActivate asks whichever zone is current, and
    // that has to be the one being left.
    if (!CanActivate(group, entry))
        return false;
    if (group != currentGroup_) {
        currentGroup_ = group;
        changed = true;
        UpdateEntryScroll();
        InvalidateEntryStrip();
        InvalidateGroupStrip();
    }
    if (entry != target.currentEntry) {
        target.currentEntry = entry;
        InvalidateEntryStrip();
    } else if (!changed) {
        return true;
    }
    // A group without a current entry shows nothing: no zone is activated.
    const bool activate = entry != kNone || GetCurrentEntry() != nullptr;
    // With nothing to activate, Relayout still runs, to hide the previous entry's windows.
    if (activate)
        OnActivate(group, entry);
    else
        Relayout();
    // The main window's menus follow the zone shown.
    if (CKepFrame* frame = KepGetMainFrame(); frame != nullptr && frame->GetView() == this) {
        if (CKepApp* app = KepGetApp())
            app->SyncFrameToZone();
    }
    // Comes after the menu update, so the zone's windows are painted last, with the new command
    // states.
    if (activate)
        Refresh(true, true);
    if (ensureVisible)
        EnsureCurrentVisible();
    return true;
}

bool CKepView::SelectEntryByKey(uint16_t key, bool ensureVisible)
{
    CVrxTraceScope trace(kFileId, 30);
    int group = 0;
    int index = 0;
    return FindEntry(key, group, index) && SelectEntry(group, index, ensureVisible);
}

// Rebuilds the view as one unnamed group from the list. Entries whose key was there before keep
// their layout id and zone; keys absent from the list are dropped. Nothing is current afterwards,
// so the windows stay hidden until an entry is selected.
void CKepView::SetZones(const std::vector<KepZoneEntry>& zones)
{
    CVrxTraceScope trace(kFileId, 31);
    // Removing the groups destroys the entries, so what must survive is copied out first.
    std::map<uint16_t, std::pair<uint16_t, CKepViewZone*>> known;
    for (int g = 0; g < GetGroupCount(); ++g) {
        for (int e = 0; e < GetEntryCount(g); ++e) {
            const KepViewEntry* entry = GetEntry(g, e);
            known[entry->key] = {entry->layoutId, entry->zone};
        }
    }
    while (GetGroupCount() > 0)
        RemoveGroup(GetGroupCount() - 1, false);
    currentGroup_ = kNone;
    AddGroup(std::string());
    for (const KepZoneEntry& zone : zones) {
        const auto found = known.find(zone.key);
        // A new key serves as its own layout id and starts without a zone. If the list repeats a
        // key, AddEntry refuses the second one.
        AddEntry(0, zone.name, zone.key, found != known.end() ? found->second.first : zone.key,
                 found != known.end() ? found->second.second : nullptr);
    }
    zoneCommands_ = zones;
    Relayout();
    update();
}

uint16_t CKepView::ZoneOfCommand(int command) const
{
    CVrxTraceScope trace(kFileId, 32);
    for (const KepZoneEntry& zone : zoneCommands_) {
        if (zone.command == command)
            return zone.key;
    }
    // 0 means that the command belongs to no zone; otherwise the first match counts.
    return 0;
}

// Brings the child windows in line with the current entry: placed ones are moved and shown, the
// rest hidden. Without an entry or a layout the lists stay empty and all embedded children are
// hidden.
void CKepView::Relayout()
{
    CVrxTraceScope trace(kFileId, 3);
    laidOut_.clear();
    frames_.clear();
    dividers_.clear();
    const KepViewEntry* entry = GetCurrentEntry();
    const CKepViewLayout* layout = entry != nullptr ? GetLayout(entry->layoutId) : nullptr;
    if (layout != nullptr) {
        KepRect area = zoneArea_;
        // Keeps one pixel free along each side that has tabs: with entry tabs at the top, an area
        // starting at 20 is laid out from 21.
        if (entrySide_ == 1)
            area.top += 1;
        else if (entrySide_ == 2)
            area.bottom -= 1;
        if (groupSide_ == 1)
            area.left += 1;
        else if (groupSide_ == 2)
            area.right -= 1;
        wideFrames_ = layout->HasWideFrames();
        // StartDividerDrag indexes this list by layout item number, so its order must stay that of
        // the layout's items, including those without a window.
        layout->ComputeItemRects(area, laidOut_);
        layout->ComputeFrames(area, frames_);
        layout->ComputeDividers(area, dividers_);
    }
    for (QObject* child : children()) {
        auto* window = qobject_cast<QWidget*>(child);
        // Children that are windows of their own, such as dialogs, are not part of the layout and
        // stay as they are.
        if (window == nullptr || window->isWindow())
            continue;
        // Hiding comes before placing, so windows of the previous entry are gone when the new ones
        // appear.
        const bool placed = std::any_of(laidOut_.begin(), laidOut_.end(),
                                        [window](const KepLayoutRect& item) { return item.window == window; });
        if (!placed)
            window->hide();
    }
    for (const KepLayoutRect& item : laidOut_) {
        if (item.window == nullptr)
            continue;
        item.window->setGeometry(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height());
        item.window->show();
    }
    Invalidate(zoneArea_);
}

void CKepView::Refresh(bool invalidate, bool doUpdate)
{
    CVrxTraceScope trace(kFileId, 33);
    // The view paints itself right away here; the laid-out windows are only marked in the loop
    // below and paint at the end.
    if (doUpdate) {
        if (invalidate)
            update();
        repaint();
    }
    for (const KepLayoutRect& item : laidOut_) {
        if (item.window == nullptr)
            continue;
        if (invalidate)
            item.window->update();
        // A bar shown with the zone greys and checks its commands now, not at the next idle pass.
        if (dynamic_cast<CKepDialogBar*>(item.window) != nullptr)
            KepSendMessage(item.window, kKepWmIdleUpdateCmdUI, 0, 0);
    }
    // The laid-out windows paint now, with the states their bars have just taken.
    if (!laidOut_.empty() && isVisible()) {
        // Sent rather than posted, so the pending paints are done when this method returns.
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &request);
    }
}

void CKepView::UpdateNow(bool invalidate, bool doUpdate)
{
    CVrxTraceScope trace(kFileId, 34);
    if (invalidate) {
        update();
        // Reaches nested widgets as well, whereas Refresh marks just the laid-out windows.
        for (QWidget* child : findChildren<QWidget*>())
            child->update();
    }
    // The window's pending paints, done before this returns.
    if (doUpdate && isVisible()) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window(), &request);
    }
}

bool CKepView::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 35);
    CKepViewZone* zone = GetCurrentZoneObject();
    // False when there is no zone, so the caller can offer the command elsewhere. The next three
    // methods follow the same pattern.
    return zone != nullptr && zone->OnCmdMsg(id);
}

bool CKepView::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 36);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone != nullptr && zone->OnUpdateCmdUI(ui);
}

bool CKepView::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone != nullptr && zone->HasCommandHandler(id);
}

bool CKepView::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 38);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone != nullptr && zone->OnControlCommand(id, code);
}

// Unpacks a WM_COMMAND: the low word is the id, the high word the notification code. A wParam of
// 0x00010064 is code 1 from control 100. Returns 1 when handled and 0 otherwise, also for other
// messages.
LRESULT CKepView::WindowProc(uint32_t message, WPARAM wParam, LPARAM)
{
    CVrxTraceScope trace(kFileId, 39);
    if (message != WM_COMMAND)
        return 0;
    const int id = LoWord(wParam);
    const uint16_t code = HiWord(wParam);
    // Control notifications go to the zone alone; only plain commands, with code 0, may pass on to
    // the frame.
    if (code != 0)
        return OnControlCommand(id, code) ? 1 : 0;
    if (OnCmdMsg(id))
        return 1;
    CKepFrame* frame = KepGetMainFrame();
    // The zone has had its turn, so the frame is next, but only if this view is the one it shows.
    return frame != nullptr && frame->GetView() == this && frame->OnCmdMsg(id) ? 1 : 0;
}

bool CKepView::OnSpaceKey()
{
    CVrxTraceScope trace(kFileId, 40);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone != nullptr && zone->OnSpaceKey();
}

bool CKepView::FillDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 41);
    CKepViewZone* zone = GetCurrentZoneObject();
    if (zone == nullptr)
        return false;
    zone->FillDynamicMenu(menu, position);
    // True says that a zone was asked, not that it added anything.
    return true;
}

void CKepView::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& values) const
{
    CVrxTraceScope trace(kFileId, 42);
    // Emptied first, so a view without a zone reports no panes instead of the caller's old
    // contents.
    texts.clear();
    values.clear();
    if (CKepViewZone* zone = GetCurrentZoneObject())
        zone->GetStatusPanes(texts, values);
}

void CKepView::OnFrameDisabled() {}
void CKepView::OnAppExit() {}

// The question goes to the current zone, not to the one at group and entry; a view without a zone
// agrees.
bool CKepView::CanActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 43);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone == nullptr || zone->CanActivate(group, entry);
}

// Hands over to the zone of the target entry, which then has to bring about the layout itself:
// Relayout runs here only if there is no entry or no zone.
void CKepView::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 44);
    const KepViewEntry* target = GetEntry(group, entry);
    if (target != nullptr && target->zone != nullptr)
        target->zone->OnActivate(group, entry);
    else
        Relayout();
}

// The limits are percentages, lowest in the low word and highest in the high word. The caller
// fills in defaults, which stand when there is no zone; false forbids moving the divider.
bool CKepView::GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item)
{
    CVrxTraceScope trace(kFileId, 45);
    CKepViewZone* zone = GetCurrentZoneObject();
    return zone == nullptr || zone->GetDividerLimits(limits, layoutId, item);
}

void CKepView::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CVrxTraceScope trace(kFileId, 46);
    if (CKepViewZone* zone = GetCurrentZoneObject())
        zone->OnDividerMoved(layoutId, item, percent);
}

void CKepView::OnTabRightClick(int, int) {}

void CKepView::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 47);
    // Must pass the window that had the focus before, which is why the focus watch leaves out the
    // view itself.
    if (CKepViewZone* zone = GetCurrentZoneObject())
        zone->OnViewFocus(lastFocus_.data());
    QWidget::focusInEvent(event);
}

void CKepView::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 48);
    const KepPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    if (event->button() == Qt::RightButton) {
        int group = kNone;
        int entry = kNone;
        if (HitTestTab(point, group, entry))
            OnTabRightClick(group, entry);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    int button = 0;
    // Scroll buttons are tested before tabs, and tabs before dividers; the first hit takes the
    // click.
    if (HitTestScrollButton(point, button)) {
        // A value other than 0 tells the move and release handlers that a button is held.
        pressedButton_ = button;
        pressedIn_ = true;
        KepRect r;
        GetScrollButtonRect(button, r);
        Invalidate(r);
        return;
    }
    int group = kNone;
    int entry = kNone;
    if (HitTestTab(point, group, entry)) {
        SelectEntry(group, entry, true);
        return;
    }
    StartDividerDrag(point);
}

void CKepView::mouseMoveEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 49);
    const KepPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    if (pressedButton_ != 0) {
        int button = 0;
        // The held button looks pressed only while the pointer is over it, and it is redrawn only
        // when that changes.
        const bool over = HitTestScrollButton(point, button) && button == pressedButton_;
        if (over != pressedIn_) {
            pressedIn_ = over;
            KepRect r;
            GetScrollButtonRect(pressedButton_, r);
            Invalidate(r);
        }
        return;
    }
    if (dragLayout_ != 0) {
        MoveDividerDrag(point);
        return;
    }
    UpdateCursor(point);
}

void CKepView::mouseReleaseEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 50);
    const KepPoint point{event->position().toPoint().x(), event->position().toPoint().y()};
    if (pressedButton_ != 0) {
        const int button = pressedButton_;
        const bool over = pressedIn_;
        // Cleared before the redraw and the scrolling, so both see the button as released.
        pressedButton_ = 0;
        pressedIn_ = false;
        KepRect r;
        GetScrollButtonRect(button, r);
        Invalidate(r);
        // Releasing the mouse away from the button cancels the click.
        if (over)
            ScrollTabs(button);
    }
    if (dragLayout_ != 0)
        EndDividerDrag(point);
}

void CKepView::UpdateCursor(KepPoint point)
{
    CVrxTraceScope trace(kFileId, 51);
    bool vertical = false;
    bool horizontal = false;
    // Goes through all dividers without stopping at the first hit, because a crossing needs one of
    // each direction.
    for (const KepLayoutDivider& divider : dividers_) {
        if (Contains(divider.rect, point))
            (divider.vertical ? vertical : horizontal) = true;
    }
    if (vertical && horizontal)
        setCursor(Qt::SizeAllCursor);
    else if (vertical)
        setCursor(Qt::SizeHorCursor);
    else if (horizontal)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

// Finds the dividers under the point, asks the zone how far each may move and sets up the drag.
// One vertical and one horizontal divider can move together at a crossing. Returns false, with no
// drag begun, if none is hit or the zone forbids each one.
bool CKepView::StartDividerDrag(KepPoint point)
{
    CVrxTraceScope trace(kFileId, 4);
    const KepViewEntry* entry = GetCurrentEntry();
    CKepViewLayout* layout = entry != nullptr && layouts_.count(entry->layoutId) != 0
        ? layouts_[entry->layoutId].get() : nullptr;
    if (layout == nullptr)
        return false;
    const KepLayoutDivider* vertical = nullptr;
    const KepLayoutDivider* horizontal = nullptr;
    for (const KepLayoutDivider& divider : dividers_) {
        if (!Contains(divider.rect, point))
            continue;
        if (divider.vertical && vertical == nullptr)
            vertical = &divider;
        else if (!divider.vertical && horizontal == nullptr)
            horizontal = &divider;
    }
    // What is left for an item: the zone area less the items docked before it.
    const auto remaining = [this](int item) {
        KepRect r = zoneArea_;
        for (int i = 0; i < item && i < static_cast<int>(laidOut_.size()); ++i)
            r = Subtract(r, laidOut_[static_cast<size_t>(i)].rect);
        return r;
    };
    // Starts as the whole view; each divider that may move then narrows it.
    KepRect range{0, 0, width(), height()};
    vItem_ = -1;
    hItem_ = -1;
    if (vertical != nullptr) {
        uint32_t limits = kKepDefaultDividerLimits;
        const KepLayoutItem* item = layout->GetItem(vertical->item);
        if (item != nullptr && GetDividerLimits(limits, entry->layoutId, vertical->item)) {
            const KepRect r = remaining(vertical->item);
            const int w = r.Width();
            const int low = static_cast<int>(limits & 0xFFFF);
            const int high = static_cast<int>(limits >> 16);
            vItem_ = vertical->item;
            // The range is measured from the side the item docks to. With 200..1000 left and
            // limits of 10 and 50 percent, an item on the left allows 280..600, one on the right
            // 600..920. vOrigin_ is the docked edge and vFar_ the opposite one, for
            // EndDividerDrag's percentage.
            if (item->side == 1) {
                range.left = r.left + MulDiv(w, low, 100);
                range.right = r.left + MulDiv(w, high, 100);
                vOrigin_ = r.left;
                vFar_ = r.right;
            } else {
                range.left = r.right - MulDiv(w, high, 100);
                range.right = r.right - MulDiv(w, low, 100);
                vOrigin_ = r.right;
                vFar_ = r.left;
            }
            const KepRect& placed = laidOut_[static_cast<size_t>(vertical->item)].rect;
            // Across the direction of movement the pointer keeps to the item's extent. At a
            // crossing, the horizontal divider's limits replace these two values.
            range.top = placed.top;
            range.bottom = placed.bottom;
            vTop_ = vertical->rect.top;
            vBottom_ = vertical->rect.bottom;
        }
    }
    if (horizontal != nullptr) {
        uint32_t limits = kKepDefaultDividerLimits;
        const KepLayoutItem* item = layout->GetItem(horizontal->item);
        if (item != nullptr && GetDividerLimits(limits, entry->layoutId, horizontal->item)) {
            const KepRect r = remaining(horizontal->item);
            const int h = r.Height();
            const int low = static_cast<int>(limits & 0xFFFF);
            const int high = static_cast<int>(limits >> 16);
            hItem_ = horizontal->item;
            // Same calculation as above, turned by 90 degrees: 2 is an item docked at the top,
            // otherwise it is measured from the bottom.
            if (item->side == 2) {
                range.top = r.top + MulDiv(h, low, 100);
                range.bottom = r.top + MulDiv(h, high, 100);
                hOrigin_ = r.top;
                hFar_ = r.bottom;
            } else {
                range.top = r.bottom - MulDiv(h, high, 100);
                range.bottom = r.bottom - MulDiv(h, low, 100);
                hOrigin_ = r.bottom;
                hFar_ = r.top;
            }
            // With a vertical divider in the same drag, left and right already hold its limits and
            // must not be overwritten.
            if (vItem_ < 0) {
                const KepRect& placed = laidOut_[static_cast<size_t>(horizontal->item)].rect;
                range.left = placed.left;
                range.right = placed.right;
            }
            hLeft_ = horizontal->rect.left;
            hRight_ = horizontal->rect.right;
        }
    }
    if (vItem_ >= 0 && hItem_ >= 0) {
        // At a crossing the shared end follows the cursor.
        if (vertical->rect.top == horizontal->rect.top || vertical->rect.top == horizontal->rect.bottom - 0)
            vTop_ = -1;
        else if (vertical->rect.bottom == horizontal->rect.bottom)
            vBottom_ = -1;
        // An end is marked with -1 when the edges of both dividers coincide there; the other end
        // keeps its fixed coordinate.
        if (horizontal->rect.left == vertical->rect.left)
            hLeft_ = -1;
        else if (horizontal->rect.right == vertical->rect.right)
            hRight_ = -1;
    }
    if (vItem_ < 0 && hItem_ < 0)
        return false;
    // A value other than 0 marks a running drag for the move and release handlers, so it is set
    // only once at least one divider may move.
    dragLayout_ = entry->layoutId;
    dragRange_ = range;
    dragPoint_ = point;
    // The maximum keeps the rectangle from turning inside out when a range is empty or reversed.
    pointerClip_.Confine(QRect(QPoint(range.left, range.top),
                               QPoint(std::max(range.left, range.right), std::max(range.top, range.bottom))));
    // Moves and the release now reach the view even when the pointer is over a child window or
    // outside.
    grabMouse();
    // Created at the first drag and then reused; the view owns it as its parent.
    if (dragLines_ == nullptr)
        dragLines_ = new KepDragLines(this);
    dragLines_->setGeometry(rect());
    // The laid-out windows are siblings and would otherwise cover the lines.
    dragLines_->raise();
    dragLines_->show();
    return true;
}

void CKepView::MoveDividerDrag(KepPoint point)
{
    CVrxTraceScope trace(kFileId, 52);
    // The pointer itself stays in the range, as the line does.
    if (dragLayout_ != 0)
        pointerClip_.Hold(*this, QPoint(point.x, point.y));
    // The maximum is needed because std::clamp requires an upper bound that is not below the lower
    // one.
    dragPoint_.x = std::clamp(point.x, dragRange_.left, std::max(dragRange_.left, dragRange_.right));
    dragPoint_.y = std::clamp(point.y, dragRange_.top, std::max(dragRange_.top, dragRange_.bottom));
    if (dragLines_ != nullptr)
        dragLines_->update();
}

// Turns the final position into percentages, tells the zone, stores them in the layout and ends
// the drag. The drag state is reset even if nothing could be applied.
void CKepView::EndDividerDrag(KepPoint point)
{
    CVrxTraceScope trace(kFileId, 5);
    MoveDividerDrag(point);
    // Looked up again by id, since SetLayout may have replaced or removed the layout since the
    // drag began.
    auto found = layouts_.find(dragLayout_);
    CKepViewLayout* layout = found != layouts_.end() ? found->second.get() : nullptr;
    bool changed = false;
    if (layout != nullptr && vItem_ >= 0 && vFar_ != vOrigin_) {
        // Works for both docking sides. From the left, 440 in 200..1000 gives 240 of 800, or 30
        // percent. From the right, 760 gives -240 of -800, which is 30 as well. The test above
        // rules out a division by zero.
        const int percent = MulDiv(100, dragPoint_.x - vOrigin_, vFar_ - vOrigin_);
        // The zone hears of the size before the layout takes it. The layout must still exist when
        // this returns, as it is used next.
        OnDividerMoved(dragLayout_, vItem_, percent);
        layout->SetItemSize(vItem_, percent);
        changed = true;
    }
    if (layout != nullptr && hItem_ >= 0 && hFar_ != hOrigin_) {
        const int percent = MulDiv(100, dragPoint_.y - hOrigin_, hFar_ - hOrigin_);
        OnDividerMoved(dragLayout_, hItem_, percent);
        layout->SetItemSize(hItem_, percent);
        changed = true;
    }
    // Reset before Relayout and the repaint, so that both run with no drag under way.
    dragLayout_ = 0;
    vItem_ = -1;
    hItem_ = -1;
    pointerClip_.Release();
    releaseMouse();
    if (dragLines_ != nullptr)
        dragLines_->hide();
    // One layout pass serves both dividers of a crossing, and it also rebuilds dividers_ at the
    // new positions.
    if (changed)
        Relayout();
    update();
}
