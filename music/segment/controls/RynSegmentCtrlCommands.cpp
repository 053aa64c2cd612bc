/*
 * Carries out the segment editor's commands, builds its menus, moves events through the clipboard
 * and turns the messages of its child controls into notifications for the parent. Changes to the
 * events themselves are left to the grid, while this code checks preconditions, asks the user
 * where needed and decides who has to hear of the result. Ruler, header, grid and lane report
 * through OnCommand, which scrolls, repaints or refreshes the lane before or after it notifies the
 * parent. Tool, cursor bar, read-only flag and default event sit in the shared state_, and
 * UpdatePropertyLane has to run after a change of tool, defaults or selection so that the lane
 * agrees with them. An edit needs its snapshot taken before the working segment is touched.
 */
#include "music/segment/controls/RynSegmentCtrl.h"

#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepDialogBar.h"
#include "framework/frame/KepMenu.h"
#include "music/basics/MusicValueTypes.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentClipboard.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/RynSelectEventsDlg.h"
#include "music/basics/MusicTime.h"
#include "music/segment/controls/RynSegmentTimeCtrl.h"
#include "music/song/RynSegmentFactory.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxMessageBox.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>

#include <algorithm>
#include <cstdio>

namespace {
// First argument of the trace scopes below; the second number differs from function to function.
constexpr uint16_t kFileId = 2310;
}  // namespace

namespace {
// Paste shows this one when the parser answers 1, and the next one for the other failures.
constexpr uint32_t kMsgOtherKind = 10429;
constexpr uint32_t kMsgUnreadable = 10509;
constexpr uint32_t kMsgOutOfRange = 10592;
constexpr uint32_t kStrSelection = 10441;
constexpr uint32_t kSelectionToolIcon = 9687;
constexpr uint32_t kStrToolSuffix = 10442;
// One string that holds the context menu's labels, separated by '|'; FillContextMenu takes them by
// position, so the order in the resource must match the field numbers used there.
constexpr uint32_t kStrContextMenu = 10289;

// Returns the field at a zero-based index of a '|' separated list, or an empty string when the
// list is too short. In "A|B|C", index 1 moves start to 2 and cuts one character, "B"; index 3
// finds no further bar and gives nothing.
std::string Field(const std::string& list, int index)
{
    CVrxTraceScope trace(kFileId, 44);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = list.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // For the last field find answers npos; the length is then far too large and substr clips it
    // to the end of the string.
    return list.substr(start, list.find('|', start) - start);
}

// Puts the name in place of the first "%s" by plain replacement, so a percent sign within the name
// is not taken for a format. A resource without the placeholder leaves the name as it is.
std::string WithSuffix(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 45);
    std::string format = KepLoadString(kStrToolSuffix);
    const size_t at = format.find("%s");
    if (at == std::string::npos)
        return name;
    return format.replace(at, 2, name);
}


// A missing part counts as one without notes, so callers may pass part_ before a segment has been
// set.
bool PartHasNotes(const RynPartRecord* part)
{
    CVrxTraceScope trace(kFileId, 46);
    return part != nullptr && KindHasNotes(GetKindTraits(RynTrackKind(part->trackId)));
}

// Velocity and duration are what a pasted note can carry; anything else is no usable text.
bool EventValuesInRange(const CKepEventKernel& event)
{
    CVrxTraceScope trace(kFileId, 47);
    CRynSegmentEvent facade;
    // The const_cast serves the facade's interface only; nothing but getters is called on the
    // event here.
    facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
    const uint32_t attributes = facade.GetAttributes();
    bool ok = true;
    // A range is tested only for an attribute the event carries, so an event without velocity,
    // duration or pitch passes. Velocity and pitch may be 0 to 127 inclusive, and a duration of 0
    // is refused.
    if ((attributes & RYN_ATTR_VELOCITY) != 0)
        ok = ok && facade.GetVelocity() >= 0 && facade.GetVelocity() <= 127;
    if ((attributes & RYN_ATTR_DURATION) != 0)
        ok = ok && facade.GetDuration() >= 1;
    if ((attributes & RYN_ATTR_PITCH) != 0)
        ok = ok && facade.GetPitch() >= 0 && facade.GetPitch() <= 127;
    // Detaches the borrowed event before the facade goes out of scope, as the event belongs to the
    // caller.
    facade.AttachKernel(nullptr);
    return ok;
}
} // namespace

// Without an application object the answer is IDNO, which Paste treats as a refusal because only
// IDYES lets it go on.
int CRynSegmentCtrl::AskUser(const std::string& text, uint32_t type)
{
    CVrxTraceScope trace(kFileId, 48);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->DoMessageBox(text, type) : IDNO;
}

// Fills two parallel lists and returns their length. Entry 0 is the selection tool with kind 0,
// and entry i above it is the segment's kind i - 1, so a segment with two kinds gives 3. The menu
// command ids are built from these positions, so the order must stay in step with them.
int CRynSegmentCtrl::BuildToolList(std::vector<uint32_t>& kinds, std::vector<std::string>& names,
                                   bool suffix) const
{
    CVrxTraceScope trace(kFileId, 49);
    kinds.clear();
    names.clear();
    // Both lists are already emptied here, so a caller that ignores the 0 sees no tools left from
    // an earlier call.
    if (working_ == nullptr) {
        AssertFail(1641);
        return 0;
    }
    kinds.push_back(0);
    names.push_back(KepLoadString(kStrSelection));
    CRynSegmentEvent facade;
    for (int i = 0; i < working_->GetEventKindCount(); ++i) {
        uint32_t kind = 0;
        int icon = 0;
        working_->GetEventKindAt(i, kind, icon);
        kinds.push_back(kind);
        names.push_back(facade.GetKindName(kind));
    }
    if (suffix) {
        for (std::string& name : names)
            name = WithSuffix(name);
    }
    return int(kinds.size());
}

// Adds the icons to the lists of the other overload, walking the kinds in the same order so that
// images, ids and names share one index.
int CRynSegmentCtrl::BuildToolList(CKepToolList& list, bool suffix) const
{
    CVrxTraceScope trace(kFileId, 50);
    list = CKepToolList{};
    const int count = BuildToolList(list.ids, list.names, suffix);
    // A count of 0 means there is no segment, so this return also guards the use of working_
    // below.
    if (count == 0)
        return 0;
    list.images.push_back(kSelectionToolIcon);
    for (int i = 0; i < working_->GetEventKindCount(); ++i) {
        uint32_t kind = 0;
        int icon = 0;
        working_->GetEventKindAt(i, kind, icon);
        list.images.push_back(uint32_t(icon));
    }
    return count;
}

// The two arguments act differently when null: a null tool keeps the current one, while null
// defaults mark the default event as absent. A caller that wants to change only the tool must
// therefore pass the present defaults along.
void CRynSegmentCtrl::SetToolState(const uint32_t* tool, const CKepEventKernel* defaults)
{
    CVrxTraceScope trace(kFileId, 51);
    if (tool != nullptr && *tool != state_.tool) {
        state_.tool = *tool;
        grid_->OnToolChanged();
    }
    if (defaults != nullptr) {
        state_.defaultEvent.Copy(*defaults);
        state_.defaultPresent = true;
    } else {
        // Only the flag is cleared; the old event stays in state_ and must not be read without
        // checking the flag.
        state_.defaultPresent = false;
    }
    UpdatePropertyLane(false);
}

const CKepEventKernel* CRynSegmentCtrl::GetToolEventDefaults() const
{
    CVrxTraceScope trace(kFileId, 52);
    return state_.defaultPresent ? &state_.defaultEvent : nullptr;
}

// Undoes one thing per call, in the order drag, creation tool, selection, so repeated calls step
// back to the plain state. False means there was nothing to cancel and the caller may use the key
// otherwise.
bool CRynSegmentCtrl::CancelAction()
{
    CVrxTraceScope trace(kFileId, 53);
    if (!isVisible())
        return false;
    if (grid_->CancelDrag())
        return true;
    if (state_.tool != 0) {
        state_.tool = 0;
        grid_->OnToolChanged();
        UpdatePropertyLane(false);
        Notify(kToolChanged);
        return true;
    }
    // The selection is dropped only while the grid itself has the focus; with the focus in the
    // lane, for instance, it stays.
    if (grid_->hasFocus() && grid_->Model().HasSelection()) {
        grid_->SelectAllEvents(false);
        UpdatePropertyLane(false);
        Notify(kSelectionChanged);
        return true;
    }
    return false;
}

// The keyboard focus decides what is ended: focus inside the lane closes its editor, focus in the
// grid or a child of it releases the tool, and focus elsewhere leaves both alone.
void CRynSegmentCtrl::CommitPendingEdit()
{
    CVrxTraceScope trace(kFileId, 54);
    // A drag or key edit in progress keeps running; the lane's open editor is ended, and so
    // is a syllable being typed in the grid.
    QWidget* focus = QApplication::focusWidget();
    if (lane_->isAncestorOf(focus))
        lane_->Grid()->BeginEdit(KEP_NONE);
    else if (focus != nullptr && (focus == grid_ || grid_->isAncestorOf(focus)))
        grid_->ReleaseTool();
}

void CRynSegmentCtrl::CopySelection(bool cut)
{
    CVrxTraceScope trace(kFileId, 55);
    if (working_ == nullptr || state_.cursorBar == KEP_NONE || !HasSelection())
        return;
    const std::vector<int32_t> selection = GetSelection();
    const std::vector<int> indices(selection.begin(), selection.end());
    // The start tick of the cursor bar is handed over as the reference point, as Paste does with
    // its own cursor bar when it reads the text.
    working_->CopyText(layout_.BarToTick(state_.cursorBar), indices);
    // Deletion comes last because the indices passed to CopyText refer to events that must still
    // be in the segment.
    if (cut)
        grid_->DeleteSelection();
}

// Reads the clipboard into a scratch segment, checks and trims it there, and only then hands it to
// the grid, so a refused text leaves the working segment untouched. False means that nothing was
// offered to the grid.
bool CRynSegmentCtrl::Paste()
{
    CVrxTraceScope trace(kFileId, 56);
    if (working_ == nullptr || state_.cursorBar == KEP_NONE || state_.readOnly)
        return false;
    std::unique_ptr<CRynSegment> pasted = RynCreateSegment(working_->GetKind());
    // The scratch segment gets the working segment's resolution so that its ticks can be compared
    // with the working length below.
    pasted->SetLength(0, working_->GetResolution());
    std::string text;
    // Result 0 is success; 1 and 2 choose the message. An unavailable clipboard text counts as 2,
    // like an unreadable one.
    int result = RynGetSegmentClipboardText(text) ? pasted->PasteClipboardText(text, layout_.BarToTick(state_.cursorBar))
                                                  : 2;
    // One value out of range rejects the whole text, and the loop stops at the first such event.
    for (int i = 0; result == 0 && i < pasted->GetCount(); ++i) {
        if (!EventValuesInRange(*pasted->GetEvent(i)))
            result = 2;
    }
    if (result != 0) {
        AskUser(KepLoadString(result == 1 ? kMsgOtherKind : kMsgUnreadable), MB_OK);
        return false;
    }
    const int32_t length = working_->GetLength();
    std::vector<int> outside;
    for (int i = 0; i < pasted->GetCount(); ++i) {
        const int32_t tick = pasted->GetTime(i);
        // The valid ticks are 0 to length - 1: in a segment of 1920 ticks an event at 1919 stays
        // and one at 1920 is outside. Events the grid's model does not accept are gathered in the
        // same list.
        if (!grid_->Model().AcceptsEvent(*pasted->GetEvent(i)) || tick < 0 || tick >= length)
            outside.push_back(i);
    }
    if (!outside.empty()) {
        // Yes drops the events that do not fit and pastes the rest; another answer gives up the
        // whole paste.
        if (AskUser(KepLoadString(kMsgOutOfRange), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        // Removal runs from the highest index down, because each removal shifts the events behind
        // it. With 1 and 3 outside, taking out 3 first leaves 1 still pointing at the right event.
        for (auto it = outside.rbegin(); it != outside.rend(); ++it)
            pasted->RemoveAt(*it);
    }
    for (int i = 0; i < pasted->GetCount(); ++i) {
        CRynSegmentEvent facade;
        facade.SetKernel(pasted->GetEvent(i));
        // Caps the duration at the segment's length whatever the start tick: in 1920 ticks a
        // duration of 2500 becomes 1920.
        if ((facade.GetAttributes() & RYN_ATTR_DURATION) != 0 && facade.GetDuration() > length) {
            facade.SetDuration(length);
            pasted->SetAt(i, facade.GetOwnedKernel());
        }
    }
    // Can be reached with nothing left when the user agreed to drop events and none of them
    // fitted.
    if (pasted->IsEmpty())
        return false;
    const int32_t first = pasted->GetTime(0);
    if (grid_->PasteEvents(*pasted))
        ScrollBarIntoView(layout_.TickToBar(first));
    grid_->setFocus();
    return true;
}

void CRynSegmentCtrl::FillToolMenu(QMenu& menu) const
{
    CVrxTraceScope trace(kFileId, 57);
    menu.clear();
    std::vector<uint32_t> kinds;
    std::vector<std::string> names;
    // Without a segment the menu stays empty rather than offering tools that cannot be chosen.
    if (working_ == nullptr || BuildToolList(kinds, names, true) == 0)
        return;
    for (size_t i = 0; i < kinds.size(); ++i) {
        QAction* action = menu.addAction(QString::fromStdString(Cp1252ToUtf8(names[i])));
        // The position becomes the command: 60016 is the selection tool, 60017 the first event
        // kind. UpdateCommand and ExecuteCommand subtract the base again to get the index.
        action->setData(kCmdFirstTool + int(i));
        action->setCheckable(true);
        action->setChecked(kinds[i] == state_.tool);
    }
}

void CRynSegmentCtrl::FillContextMenu(QMenu& menu) const
{
    CVrxTraceScope trace(kFileId, 58);
    menu.clear();
    const std::string texts = KepLoadString(kStrContextMenu);
    const auto add = [&](QMenu& into, int field, int id) {
        QAction* action = into.addAction(QString::fromStdString(Cp1252ToUtf8(Field(texts, field))));
        action->setData(id);
        CKepCmdUI ui(id);
        // The enabled state comes from UpdateCommand, so the popup follows the same rules as the
        // other places that ask it.
        UpdateCommand(ui);
        action->setEnabled(ui.GetEnabled());
        // Properties carries its check mark while the lane is shown.
        if (ui.GetCheck() != 0) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    };
    add(menu, 0, kCmdProperties);
    std::vector<uint32_t> kinds;
    std::vector<std::string> names;
    // The count includes the selection tool, so more than 2 means at least two event kinds; with a
    // single kind there is nothing to convert to.
    if (working_ != nullptr && BuildToolList(kinds, names, false) > 2) {
        QMenu* change = menu.addMenu(QString::fromStdString(Cp1252ToUtf8(Field(texts, 1))));
        const uint32_t shared = grid_->Model().GetSelectedKind();
        for (size_t i = 1; i < kinds.size(); ++i) {
            // The kind that the selected events already share is left out, but i still counts it,
            // so the ids of the remaining entries keep their meaning.
            if (kinds[i] == shared)
                continue;
            QAction* action = change->addAction(QString::fromStdString(Cp1252ToUtf8(names[i])));
            action->setData(kCmdFirstChange + int(i));
        }
    }
    menu.addSeparator();
    add(menu, 2, kCmdSelectAll);
    add(menu, 3, kCmdSelectEvents);
    if (PartHasNotes(part_.get())) {
        menu.addSeparator();
        add(menu, 4, kCmdLouder);
        add(menu, 5, kCmdSofter);
        menu.addSeparator();
        add(menu, 6, kCmdPlay);
    }
    menu.addSeparator();
    add(menu, 7, kCmdAdjust);
    add(menu, 8, kCmdDelete);
}

void CRynSegmentCtrl::UpdateToolMenu(QMenu* submenu, bool tools) const
{
    CVrxTraceScope trace(kFileId, 75);
    if (submenu == nullptr) {
        AssertFail(1153);
        return;
    }
    if (tools)
        FillToolMenu(*submenu);
    else
        FillContextMenu(*submenu);
}

// Opens one of the two menus at the mouse pointer and routes the chosen command. Nothing opens
// without a segment, in a read-only one or while recording.
void CRynSegmentCtrl::ShowContextMenu(bool tools)
{
    CVrxTraceScope trace(kFileId, 59);
    if (working_ == nullptr || state_.readOnly || recording_)
        return;
    grid_->setFocus();
    QMenu menu(this);
    if (tools)
        FillToolMenu(menu);
    else
        FillContextMenu(menu);
    // Drawn as the program's own menus are; outside a dialog in the workspace colours.
    const bool inDialog = qobject_cast<QDialog*>(window()) != nullptr;
    KepTakeMenuCommandsFromData(&menu);
    // Outside a dialog the items take their state from the main window's route, as its own
    // menus do (no editing while a song plays).
    if (auto* frame = dynamic_cast<CKepFrame*>(window()); frame != nullptr && !inDialog)
        frame->UpdateMenuState(&menu);
    CKepMenu look(0);
    look.Attach(&menu);
    if (!inDialog)
        look.SetColorScheme(CKepDialogBar::GetLook().scheme);
    const int command = ChooseFromMenu(menu, QCursor::pos());
    // 0 stands for a dismissed menu as well as for an entry that carries no command.
    if (command == 0)
        return;
    // In a dialog the editor runs its commands itself; in a view they take the main window's
    // route, so that the view decides as for its menus and keys.
    CKepApp* app = KepGetApp();
    QWidget* main = app != nullptr ? app->GetMainWindow() : nullptr;
    // Without a main window there is no route to send the command along, so the editor runs it
    // itself here too.
    if (inDialog || main == nullptr)
        ExecuteCommand(command);
    else
        KepSendCommand(main, command);
}

int CRynSegmentCtrl::ChooseFromMenu(QMenu& menu, const QPoint& globalPos)
{
    CVrxTraceScope trace(kFileId, 74);
    const QAction* chosen = menu.exec(globalPos);
    return chosen != nullptr && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

// Decides whether a command is available and whether it is checked, without changing the editor.
// Ids outside the known ones leave the ui object as it came.
void CRynSegmentCtrl::UpdateCommand(CKepCmdUI& ui) const
{
    CVrxTraceScope trace(kFileId, 60);
    const int id = ui.m_nID;
    const bool editable = working_ != nullptr && !state_.readOnly;
    const bool hasEvents = working_ != nullptr && !working_->IsEmpty();
    const bool selected = HasSelection();
    const bool notes = PartHasNotes(part_.get());
    switch (id) {
    case kCmdSelectAll:
    case kCmdSelectEvents:
        ui.Enable(hasEvents && editable);
        break;
    case kCmdLouder:
    case kCmdSofter:
        ui.Enable(selected && editable && notes);
        break;
    case kCmdPlay:
        // Play does not ask for an editable segment, as it changes nothing; it needs exactly one
        // selected event in a part with notes.
        ui.Enable(notes && grid_->Model().GetSelectedCount() == 1);
        break;
    case kCmdDelete:
        ui.Enable(selected && editable);
        break;
    case kCmdProperties:
        ui.Enable(editable);
        ui.SetCheck(layout_.GetView().properties != 0 ? 1 : 0);
        break;
    case kCmdAdjust:
        ui.Enable(selected && editable);
        break;
    default:
        // Eight ids are set aside for tools, 60016 to 60023, and the change commands start right
        // behind at 60024. A ninth tool would run into them.
        if (id >= kCmdFirstTool && id < kCmdFirstTool + 8) {
            const int index = id - kCmdFirstTool;
            // Index 0 is the selection tool, hence the comparison with <=: with two kinds the
            // indices 0, 1 and 2 exist.
            const bool exists = working_ != nullptr && index <= working_->GetEventKindCount();
            ui.Enable(editable && exists);
            ui.SetCheck(exists && grid_->ToolCommandToKind(id) == state_.tool ? 1 : 0);
        }
        break;
    }
}

// The result tells whether the id belongs to the editor, not whether something happened: a known
// command that cannot act still answers true. False comes back for a foreign id or when there is
// no segment.
bool CRynSegmentCtrl::ExecuteCommand(int id)
{
    CVrxTraceScope trace(kFileId, 61);
    if (working_ == nullptr)
        return false;
    switch (id) {
    case kCmdSelectAll:
        grid_->SelectAllEvents(true);
        grid_->setFocus();
        UpdatePropertyLane(false);
        Notify(kSelectionChanged);
        return true;
    case kCmdLouder:
    case kCmdSofter:
        grid_->ChangeVelocity(id == kCmdLouder);
        return true;
    case kCmdPlay:
        // Checked here as well, since a command can arrive without UpdateCommand having been
        // asked, and front() needs a non-empty selection.
        if (grid_->Model().GetSelectedCount() == 1)
            PlayEvent(grid_->Model().GetSelection().front(), true);
        return true;
    case kCmdDelete:
        grid_->DeleteSelection();
        return true;
    case kCmdSelectEvents:
        SelectEvents();
        return true;
    case kCmdAdjust:
        AdjustEvents();
        return true;
    case kCmdProperties:
        if (state_.readOnly)
            return true;
        // Starts from the layout's current settings and flips the lane flag in view_ alone. The
        // layout is not changed here; the parent is told and can read the new settings through
        // GetViewSettings.
        view_ = layout_.GetView();
        view_.properties = view_.properties != 0 ? 0 : 1;
        Notify(kViewChanged);
        return true;
    default:
        break;
    }
    if (id >= kCmdFirstTool && id < kCmdFirstTool + 8) {
        const int index = id - kCmdFirstTool;
        // A tool id beyond the segment's kinds is taken as handled but leaves the tool as it is.
        if (index > working_->GetEventKindCount())
            return true;
        uint32_t kind = grid_->ToolCommandToKind(id);
        const CKepEventKernel* defaults = GetToolEventDefaults();
        // The defaults pointer leads into state_.defaultEvent, the very event SetToolState writes
        // to. The copy keeps that call from copying the event onto itself.
        CKepEventKernel kept;
        if (defaults != nullptr)
            kept.Copy(*defaults);
        SetToolState(&kind, defaults != nullptr ? &kept : nullptr);
        Notify(kToolChanged);
        return true;
    }
    // The lower bound is exclusive because position 0 is the selection tool, to which no event can
    // be converted; the usable ids are 60025 to 60031.
    if (id > kCmdFirstChange && id < kCmdFirstChange + 8) {
        const int index = id - kCmdFirstChange;
        if (index <= working_->GetEventKindCount())
            grid_->ConvertSelection(grid_->ChangeCommandToKind(id));
        return true;
    }
    return false;
}

// Handles the messages of the four children by id and code. A code that is not listed for a child
// still counts as handled; only unknown ids go to the base class.
bool CRynSegmentCtrl::OnCommand(int id, uint16_t code, LPARAM)
{
    CVrxTraceScope trace(kFileId, 62);
    switch (id) {
    case kRulerId:
        if (code == CRynSegmentTimeCtrl::kDragScrolled) {
            // The ruler holds the new horizontal offset, while the vertical one is kept from the
            // grid.
            ScrollTo(ruler_->GetScrollX(), grid_->GetScrollY());
            Notify(kScrolled);
        } else if (code == CRynSegmentTimeCtrl::kBarChosen) {
            grid_->update();
            update();
            Notify(kCursorChanged);
        } else if (code == CRynSegmentTimeCtrl::kRightButton) {
            ShowContextMenu(false);
        }
        return true;
    case kHeaderId:
        if (code == CRynSegmentHeaderCtrl::kShiftPressed || code == CRynSegmentHeaderCtrl::kPressed) {
            // The grid takes the focus only when it lies outside the editor, so pressing a row
            // does not pull it out of the lane.
            if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
                grid_->setFocus();
            const int32_t row = header_->GetHoverRow();
            if (row != KEP_NONE && row >= 0 && row < layout_.GetRows()) {
                // Shift selects the row's events in addition to sounding the row; a plain press,
                // or a read-only segment, only sounds it. The lane and the parent hear of it only
                // if SelectRow answers true.
                if (code == CRynSegmentHeaderCtrl::kShiftPressed && !state_.readOnly &&
                    grid_->Model().SelectRow(row)) {
                    grid_->update();
                    UpdatePropertyLane(false);
                    Notify(kSelectionChanged);
                }
                PlayRowNote(row);
            }
        } else if (code == CRynSegmentHeaderCtrl::kReleased || code == CRynSegmentHeaderCtrl::kMiddleReleased) {
            PlayRowNote(KEP_NONE);
        } else if (code == CRynSegmentHeaderCtrl::kWheelScrolled) {
            ScrollTo(grid_->GetScrollX(), header_->GetScrollY());
        } else if (code == CRynSegmentHeaderCtrl::kRightButton) {
            ShowContextMenu(false);
        }
        return true;
    case kGridId:
        switch (code) {
        case CRynSegmentDataCtrl::kCursorChanged:
            ruler_->update();
            update();
            Notify(kCursorChanged);
            break;
        case CRynSegmentDataCtrl::kDragStep:
            UpdatePropertyLane(false);
            break;
        case CRynSegmentDataCtrl::kToolReset:
            UpdatePropertyLane(false);
            Notify(kToolChanged);
            break;
        case CRynSegmentDataCtrl::kEditEnded:
            Notify(kSegmentChanged, true);
            UpdatePropertyLane(false);
            break;
        case CRynSegmentDataCtrl::kEventCreated:
            update();
            break;
        case CRynSegmentDataCtrl::kSelectionChanged:
            UpdatePropertyLane(false);
            Notify(kSelectionChanged);
            break;
        case CRynSegmentDataCtrl::kScrolledX:
            // Hands the grid's own offsets to ScrollTo so that a scroll begun in the grid reaches
            // the editor as a whole. Only the horizontal case is also reported to the parent.
            ScrollTo(grid_->GetScrollX(), grid_->GetScrollY());
            Notify(kScrolled);
            break;
        case CRynSegmentDataCtrl::kScrolledY:
            ScrollTo(grid_->GetScrollX(), grid_->GetScrollY());
            break;
        case CRynSegmentDataCtrl::kRowMarkChanged:
            // The second mark is passed only while an event is being created; otherwise KEP_NONE
            // takes its place.
            header_->SetMarkRange(grid_->GetRowMark(false), grid_->IsCreating() ? grid_->GetRowMark(true) : KEP_NONE);
            break;
        case CRynSegmentDataCtrl::kEventMenu:
            ShowContextMenu(false);
            break;
        case CRynSegmentDataCtrl::kToolMenu:
            ShowContextMenu(true);
            break;
        case CRynSegmentDataCtrl::kEditBegins:
            // Taken at the start of the edit, so the snapshot holds the segment and selection as
            // they were before it.
            TakeSnapshot();
            break;
        case CRynSegmentDataCtrl::kStripClicked:
            // The tick waits in the grid until the parent takes it (TakeClickedTick).
            Notify(kStripClicked);
            break;
        default:
            break;
        }
        return true;
    case kLaneId:
        if (code == CRynSegmentPropCtrl::kValuesChanged) {
            OnLaneValues();
        } else if (code == CRynSegmentPropCtrl::kHideClicked) {
            view_ = layout_.GetView();
            view_.properties = 0;
            Notify(kViewChanged);
        } else if (code == CRynSegmentPropCtrl::kRightButton) {
            ShowContextMenu(false);
        }
        return true;
    default:
        return CKepCtrl::OnCommand(id, code, 0);
    }
}

// Besides the view flag and a segment, the lane needs either a non-zero fill mode or a cursor bar
// that is set.
bool CRynSegmentCtrl::LaneShown() const
{
    CVrxTraceScope trace(kFileId, 63);
    return view_.properties != 0 && working_ != nullptr &&
           (working_->GetFillMode() != 0 || state_.cursorBar != KEP_NONE);
}

// Chooses what the lane displays: mode 1 for the events being created or selected, mode 2 for the
// tool's default event, mode 0 for nothing. Mode 0 also applies while recording, in a read-only
// segment and without a placement.
void CRynSegmentCtrl::UpdatePropertyLane(bool relayout, bool rebuild)
{
    CVrxTraceScope trace(kFileId, 64);
    RynLaneValues values;
    int mode = 0;
    const int32_t resolution = std::max(1, layout_.GetResolution());
    if (layout_.HasPlacement() && working_ != nullptr && !recording_ && !state_.readOnly) {
        // Events come before defaults, so with a creation tool active a selection is still what
        // the lane edits.
        if (grid_->IsCreating() || grid_->HasSelection()) {
            grid_->GetLaneValues(values);
            mode = 1;
        } else if (state_.tool != 0 && state_.defaultPresent) {
            mode = 2;
            // No selected event limits the tones here, so the bounds are simply the last row and
            // row 0.
            values.lowestHighTone = layout_.GetRows() - 1;
            values.highestLowTone = 0;
            // Only attributes that both the tool's kind and the set of tool defaults have are
            // shown.
            const uint32_t shared = GetKindAttributes(state_.tool) & GetKindAttributes(RYN_SEG_TOOL_DEFAULTS);
            for (int shift = 31; shift >= 0; --shift) {
                const uint32_t bit = 1u << shift;
                if ((shared & bit) == 0)
                    continue;
                int32_t value = GetKernelAttribute(&state_.defaultEvent, bit);
                // Timing is stored as a fraction but shown in ticks: 1/16 at a resolution of 1920
                // appears as 120. OnLaneValues converts it back.
                if (bit == RYN_ATTR_TIMING)
                    value = ScaleByFraction(value, resolution);
                values.values[bit] = value;
            }
        }
    }
    // The segment's kind sets how far its events' Timing may reach: strums a sixteenth,
    // melody and drum rolls an eighth.
    const int32_t timingLimit =
        working_ != nullptr ? std::max(1, ScaleByFraction(working_->GetDefaultStep(), resolution)) : resolution;
    lane_->Update(mode, values, timingLimit, rebuild);
    if (relayout)
        RecalcLayout();
}

// Takes over what was entered in the lane, either into the selected events or into the tool's
// default event, following the mode last given to the lane. In mode 0 the values are ignored.
void CRynSegmentCtrl::OnLaneValues()
{
    CVrxTraceScope trace(kFileId, 65);
    RynLaneValues values;
    lane_->GetValues(values);
    if (lane_->GetMode() == 1) {
        // The change starts in the lane rather than in the grid, so the snapshot is taken here,
        // before ApplyLaneValues alters the events.
        TakeSnapshot();
        if (grid_->ApplyLaneValues(values))
            Notify(kSegmentChanged, true);
        // Refreshed even when nothing was applied, so the lane goes back to the values the events
        // really have.
        UpdatePropertyLane(false);
        return;
    }
    if (lane_->GetMode() != 2)
        return;
    const int32_t resolution = std::max(1, layout_.GetResolution());
    CRynSegmentEvent facade;
    facade.SetKernel(&state_.defaultEvent);
    const uint32_t carried = GetKindAttributes(RYN_SEG_TOOL_DEFAULTS);
    for (const auto& [bit, value] : values.values) {
        // Skips attributes the defaults do not carry and entries of KEP_NONE, which hold no value
        // to store.
        if ((carried & bit) == 0 || value == KEP_NONE)
            continue;
        // Ticks become a reduced fraction again: 120 at a resolution of 1920 is stored as 1/16.
        facade.SetAttribute(bit, bit == RYN_ATTR_TIMING ? ReduceFraction(MakeFraction(value, resolution)) : value);
    }
    state_.defaultEvent.Copy(*facade.GetOwnedKernel());
    Notify(kDefaultsChanged);
}

bool CRynSegmentCtrl::ChooseCriteria(RynSelectCriteria& criteria)
{
    CVrxTraceScope trace(kFileId, 66);
    const SegmentPlacement* placement = layout_.GetPlacement();
    // Without a placement the dialog cannot be set up, and the caller sees the same answer as for
    // a cancelled one.
    if (placement == nullptr)
        return false;
    std::vector<uint32_t> kinds;
    std::vector<std::string> names;
    BuildToolList(kinds, names, false);
    CRynSelectEventsDlg dialog(window());
    // The part decides the track kind when there is one; otherwise the placement's kind stands in.
    dialog.Setup(part_ != nullptr ? RynTrackKind(part_->trackId) : placement->segmentKind, *placement,
                 layout_.GetRowLabels(), kinds);
    if (dialog.DoModal() != IDOK)
        return false;
    criteria = dialog.GetCriteria();
    return true;
}

// Relies on the caller for a working segment, which AdjustEvents checks first. Without a dialog
// provider or a part it answers as if the user had cancelled.
bool CRynSegmentCtrl::ChooseAdjustment(RynAdjustParams& params)
{
    CVrxTraceScope trace(kFileId, 67);
    CRynSongDialogs* dialogs = CRynSong::GetDialogs();
    if (dialogs == nullptr || part_ == nullptr)
        return false;
    return dialogs->AdjustEvents(part_->trackId, *working_, GetSelection(), GridDivisions(layout_.GetView().grid),
                                 params);
}

void CRynSegmentCtrl::AdjustEvents()
{
    CVrxTraceScope trace(kFileId, 68);
    if (working_ == nullptr || state_.readOnly || !HasSelection())
        return;
    RynAdjustParams params;
    // The parameters are initialised before the sheet gets them, so it does not start from unset
    // values.
    InitAdjustParams(params);
    if (!ChooseAdjustment(params))
        return;
    grid_->AdjustSelection(params);
    grid_->setFocus();
}

void CRynSegmentCtrl::SelectEvents()
{
    CVrxTraceScope trace(kFileId, 69);
    if (working_ == nullptr || state_.readOnly)
        return;
    RynSelectCriteria criteria;
    if (!ChooseCriteria(criteria))
        return;
    // Repainting and notifying depend on the model's answer, but the grid gets the focus back in
    // both cases; only a cancelled dialog leaves the focus alone.
    if (grid_->Model().SelectByCriteria(criteria)) {
        grid_->update();
        UpdatePropertyLane(false);
        Notify(kSelectionChanged);
    }
    grid_->setFocus();
}
