/*
 * Edits the ordered drums of a part's kit through two facing lists, the kit and the drums outside
 * it. m_kit holds the truth and the lists are views of it: an edit collects the selected pitches,
 * changes m_kit, refills both lists and marks the page modified. Pitches, not row numbers,
 * identify drums across a refill. OnSetActive reloads drum names and preset kits when the part's
 * bank or program has changed, and GetRangeSetting turns m_kit back into an event for the caller.
 */
#include "music/songdialogs/RynDrumRangePage.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepListBox.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/app/RynApp.h"
#include "music/events/RynSegmentEvent.h"
#include "music/services/RynDefineDevice.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynDrumPresetsDlg.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/PartRangeRules.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tools/dialogs/RynTabbedItemDelegate.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QListWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2120;
}  // namespace

namespace {
constexpr int kDrumFormat = 10361;
constexpr int kNotRemoved = 10320;
// Channels count from zero here, so this is MIDI channel 10.
constexpr uint8_t kDrumChannel = 9;
constexpr int kNameTabStop = 6; // dialog units

// The tab before a drum's name stays in the item: the lists' delegate starts the names at
// their tab stop, so that they line up whether or not a mark stands before them.
QString Shown(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 1);
    return QString::fromStdString(Cp1252ToUtf8(text));
}
} // namespace

CRynDrumRangePage::CRynDrumRangePage()
    : CRynPartRangePage(8466)
{
}

bool CRynDrumRangePage::IsUsed(int pitch) const
{
    CVrxTraceScope trace(kFileId, 2);
    // Without a table of used pitches no drum counts as used, so none is starred in the list or
    // held back by OnRemove.
    return m_used != nullptr && m_used->GetAt(static_cast<uint8_t>(pitch)) != 0;
}

std::string CRynDrumRangePage::GetDrumText(int pitch) const
{
    CVrxTraceScope trace(kFileId, 3);
    if (const std::string* name = m_names.GetName(pitch))
        return *name;
    char text[48];
    std::snprintf(text, sizeof text, RynDialogText(kDrumFormat).c_str(), pitch);
    return text;
}

void CRynDrumRangePage::GetRangeSetting(CKepEventKernel& setting) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Before the page is initialised m_kit has not been built from the stored setting, so the
    // stored one is passed on unchanged instead of an empty kit.
    if (!IsInitialised()) {
        setting = Stored();
        return;
    }
    CRynSegmentEvent event;
    const std::vector<uint8_t>& pitches = m_kit.GetPitches();
    // The assignment takes its copy while the local event still exists.
    setting = *event.MakeDrumKit(static_cast<int32_t>(pitches.size()), pitches.data());
}

QListWidget* CRynDrumRangePage::List(bool include) const
{
    CVrxTraceScope trace(kFileId, 5);
    return qobject_cast<QListWidget*>(GetDlgItem(include ? kInclude : kExclude));
}

bool CRynDrumRangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CRynPartRangePage::OnInitDialog();
    // When Build returns true the page counts as modified before the user has touched it.
    if (m_kit.Build(&Stored(), m_used))
        MarkModifiedSoon();
    // The kit reads in the part's colours; both lists start the drum names at one tab stop.
    auto* kitList = new CKepListBox(this);
    if (RynReplaceItem(kitList, this, kInclude)) {
        kitList->SetColors(m_text, m_back);
        kitList->setFont(VrxGetAppFont(false, false));
    } else {
        delete kitList;
    }
    // This runs after the replacement above because List finds the controls by id; earlier, the
    // settings would land on the placeholder. The delegate belongs to its list and is deleted with
    // it.
    for (bool include : {true, false})
        if (QListWidget* list = List(include)) {
            list->setItemDelegate(new CRynTabbedItemDelegate(kNameTabStop, list));
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // A change of selection sounds the current drum and updates the buttons. FillLists
            // blocks the lists' signals, so a refill plays nothing and has to call UpdateButtons
            // itself.
            QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, include] {
                PlayDrums(include, false);
                UpdateButtons();
            });
        }
    // The ids and the numbers stand in the same order, one number to each button, so a button
    // added to one list needs its entry at the same place in the other. The two play buttons share
    // 5385.
    rynpart::SetupButtons(this, m_buttons, {kMoveUp, kMoveDown, kPlayIncluded, kAdd, kRemove, kPlayExcluded}, {5418, 5414, 5385, 5415, 5416, 5385});
    AddToolTips({kMoveUp, kMoveDown, kPlayIncluded, kAdd, kRemove, kPlayExcluded});
    if (auto* all = qobject_cast<QAbstractButton*>(GetDlgItem(kShowAll)))
        all->setChecked(false);
    if (QWidget* reset = GetDlgItem(kReset))
        reset->setEnabled(!m_readOnly);
    // The labels' own texts serve as the formats for the totals. They must be read here, before
    // the first UpdateTotals overwrites the labels with finished numbers.
    m_totalFormat[0] = RynWidgetText(GetDlgItem(kIncludeTotal));
    m_totalFormat[1] = RynWidgetText(GetDlgItem(kExcludeTotal));
    return true;
}

bool CRynDrumRangePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 7);
    const bool result = CRynPartRangePage::OnSetActive();
    const uint16_t bank = m_setupEvents.GetWord(RYN_MUSIC_VOICE_BANK, 0);
    const uint8_t program = static_cast<uint8_t>(m_setupEvents.GetWord(RYN_MUSIC_VOICE, 0));
    // The members start at 0x4000 and 128, just beyond the MIDI ranges of 0 to 0x3FFF for a bank
    // and 0 to 127 for a program. A valid voice therefore differs at the first activation, which
    // is what fills the lists for the first time.
    if (bank != m_bank || program != m_program) {
        m_bank = bank;
        m_program = program;
        // Both maps are emptied before the definition is looked up. Without a definition they stay
        // empty: the drums then read by number and Preset Kits is greyed.
        m_names.RemoveAll();
        m_kits.RemoveAll();
        const CRynApp* app = GetRynApp();
        if (const CRynDefineDevice* definition =
                app != nullptr ? app->GetOutputDefinition(Channel() == kDrumChannel) : nullptr) {
            definition->GetNoteNames(m_names, bank, program);
            definition->GetKitNames(m_kits, bank, program);
        }
        Refresh();
    }
    return result;
}

// Gives the pitches in list order from top to bottom, read from the item data and not from the
// text. OnAdd, OnRemove and MoveSelected depend on that order or on the pitches staying valid
// after a refill.
std::vector<uint8_t> CRynDrumRangePage::Selected(bool include) const
{
    CVrxTraceScope trace(kFileId, 8);
    std::vector<uint8_t> pitches;
    if (QListWidget* list = List(include))
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                pitches.push_back(static_cast<uint8_t>(list->item(i)->data(Qt::UserRole).toInt()));
    return pitches;
}

// Rebuilds both lists from m_kit and selects the given pitches again. The selections come in as
// pitch vectors because clear() destroys the items that held them. Callers change m_kit and
// m_returned first, since both decide what is listed.
void CRynDrumRangePage::FillLists(const std::vector<uint8_t>& includeSelection,
                                  const std::vector<uint8_t>& excludeSelection)
{
    CVrxTraceScope trace(kFileId, 9);
    const auto reselect = [](QListWidget* list, const std::vector<uint8_t>& pitches) {
        for (int i = 0; i < list->count(); ++i) {
            const auto pitch = static_cast<uint8_t>(list->item(i)->data(Qt::UserRole).toInt());
            list->item(i)->setSelected(std::find(pitches.begin(), pitches.end(), pitch) != pitches.end());
        }
    };
    if (QListWidget* include = List(true)) {
        const QSignalBlocker blocker(include);
        const int top = include->indexAt(QPoint(1, 1)).row();
        include->clear();
        // The list shows the kit upside down: with three drums, list row 0 is kit row 2, the end
        // of the kit.
        for (int row = m_kit.GetCount() - 1; row >= 0; --row) {
            const int pitch = m_kit.GetPitch(row);
            auto* item = new QListWidgetItem(Shown((IsUsed(pitch) ? " *\t" : "\t") + GetDrumText(pitch)));
            item->setData(Qt::UserRole, pitch);
            include->addItem(item);
        }
        reselect(include, includeSelection);
        // An empty list gives -1 for the old top row and a list at its start gives 0; neither
        // needs scrolling. A top row beyond the new count is ignored.
        if (top > 0 && top < include->count())
            include->scrollToItem(include->item(top), QAbstractItemView::PositionAtTop);
    }
    if (QListWidget* exclude = List(false)) {
        const QSignalBlocker blocker(exclude);
        const auto* all = qobject_cast<QAbstractButton*>(GetDlgItem(kShowAll));
        const bool showAll = all != nullptr && all->isChecked();
        const int top = exclude->indexAt(QPoint(1, 1)).row();
        exclude->clear();
        for (int pitch = 127; pitch >= 0; --pitch) {
            if (m_kit.GetRow(pitch) >= 0)
                continue;
            const bool listed = std::find(m_returned.begin(), m_returned.end(), pitch) != m_returned.end();
            // Unless Show All is checked, a drum outside the kit needs a reason to be listed: a
            // pitch from 35 to 81, a name, or having just been removed. An unnamed 90 stays
            // hidden, but appears if OnRemove has put it in m_returned.
            if (!showAll && !listed && (pitch < 35 || pitch > 81) && m_names.GetName(pitch) == nullptr)
                continue;
            auto* item = new QListWidgetItem(Shown("\t" + GetDrumText(pitch)));
            item->setData(Qt::UserRole, pitch);
            exclude->addItem(item);
        }
        reselect(exclude, excludeSelection);
        // Just above the first selected drum, else where the list stood before.
        int scrollTo = top;
        for (int i = 0; i < exclude->count(); ++i)
            if (exclude->item(i)->isSelected()) {
                // One row above the selection stays in view: a first selected row 7 scrolls row 6
                // to the top, and row 0 stays at 0.
                scrollTo = std::max(0, i - 1);
                break;
            }
        if (scrollTo >= 0 && scrollTo < exclude->count())
            exclude->scrollToItem(exclude->item(scrollTo), QAbstractItemView::PositionAtTop);
    }
    UpdateTotals();
    UpdateButtons();
}

void CRynDrumRangePage::UpdateTotals()
{
    CVrxTraceScope trace(kFileId, 20);
    for (int side = 0; side < 2; ++side) {
        QListWidget* list = List(side == 0);
        char text[64];
        // The saved text must hold one integer placeholder; a missing list counts as 0.
        std::snprintf(text, sizeof text, m_totalFormat[side].c_str(), list != nullptr ? list->count() : 0);
        RynSetWidgetText(GetDlgItem(side == 0 ? kIncludeTotal : kExcludeTotal), text);
    }
}

void CRynDrumRangePage::Refresh()
{
    CVrxTraceScope trace(kFileId, 10);
    m_returned.clear();
    // Both selections are read as arguments, before FillLists clears the items. Without a window
    // the work is left out, but m_returned has already been emptied.
    if (HasWindow())
        FillLists(Selected(true), Selected(false));
}

void CRynDrumRangePage::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 11);
    const size_t s = Selected(true).size();
    const size_t x = Selected(false).size();
    const auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    enable(kMoveUp, s > 0 && !m_readOnly);
    enable(kMoveDown, s > 0 && !m_readOnly);
    enable(kPlayIncluded, s > 0);
    enable(kPlayExcluded, x > 0);
    // Add and Remove grey themselves when pressed from the keyboard (what they moved is chosen in
    // the other list). The one greying with the focus hands it to the other, so that the next
    // Space takes the move back instead of falling to Show All Drums or Preset Kits.
    const bool removable = s > 0 && !m_readOnly;
    const bool addable = x > 0 && !m_readOnly;
    SetButtonStates({{kRemove, removable, kAdd}, {kAdd, addable, kRemove}});
    bool anyKit = false;
    // The search stops at the first named slot, as one kit is enough to enable Preset Kits.
    for (int k = 0; k < 128 && !anyKit; ++k)
        anyKit = m_kits.GetName(k) != nullptr;
    enable(kPresets, anyKit && !m_readOnly);
}

// Moves the selected outside drums to the end of the kit, which is the top of the include list.
// With 50 above 40 selected, 40 is added first and then 50, so 50 still stands above 40
// afterwards. The added drums stay selected in their new list, which is scrolled to the top to
// show them.
void CRynDrumRangePage::OnAdd()
{
    CVrxTraceScope trace(kFileId, 12);
    const std::vector<uint8_t> adding = Selected(false);
    // The exclude list runs from high to low; its bottom item is appended first.
    for (auto it = adding.rbegin(); it != adding.rend(); ++it)
        m_kit.Add(*it);
    FillLists(adding, {});
    if (QListWidget* include = List(true))
        include->scrollToTop();
    SetModified(true);
}

// Takes the selected drums out of the kit except those the part uses. The removed ones become the
// selection of the exclude list, so Add can put them back at once, while the refused ones stay
// selected in the kit and are named in one message at the end.
void CRynDrumRangePage::OnRemove()
{
    CVrxTraceScope trace(kFileId, 13);
    std::string report;
    std::vector<uint8_t> removed;
    std::vector<uint8_t> kept;
    const std::vector<uint8_t> selected = Selected(true);
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (IsUsed(*it)) {
            report += "- " + GetDrumText(*it) + "\n";
            kept.push_back(*it);
            continue;
        }
        // The row is looked up anew for each drum, because a removal can shift the rows of the
        // others.
        m_kit.RemoveAt(m_kit.GetRow(*it));
        removed.push_back(*it);
        // Noted before FillLists runs, otherwise the filter could hide the drum that was just
        // removed.
        m_returned.push_back(*it);
    }
    FillLists(kept, removed);
    SetModified(true);
    if (!report.empty())
        RynAsk(kNotRemoved, {KepMessageField{report}}, 0x30);
}

// Moves each selected drum one place, keeping the order among the selected ones. The walk starts
// at the edge they move toward, so the place ahead has been vacated or holds an unselected drum.
// Selected drums already packed against that edge stay put. Going up with list rows 0 and 2 of 4
// selected, row 0 is pinned, row 1 ends the pinning, and row 2 (kit row 1) moves to row 1; a
// further press changes nothing.
void CRynDrumRangePage::MoveSelected(bool up)
{
    CVrxTraceScope trace(kFileId, 14);
    QListWidget* list = List(true);
    if (list == nullptr)
        return;
    const int count = list->count();
    std::vector<char> selected(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        selected[size_t(i)] = list->item(i)->isSelected();
    // List index i shows kit row count-1-i: up in the list is toward the kit's end.
    bool pinned = true;
    for (int step = 0; step < count; ++step) {
        const int i = up ? step : count - 1 - step;
        if (!selected[size_t(i)]) {
            pinned = false;
            continue;
        }
        if (pinned)
            continue;
        const int row = count - 1 - i;
        m_kit.Move(row, !up);
        const int j = up ? i - 1 : i + 1;
        // The flags move along with the drum, so the next step sees the new arrangement; the list
        // itself still shows the old one.
        std::swap(selected[size_t(i)], selected[size_t(j)]);
    }
    // The list items are still in the old order here, but the pitches they hold remain the right
    // selection for the reordered kit.
    FillLists(Selected(true), Selected(false));
    SetModified(true);
}

// Replaces the kit by way of a drum kit event, the form Build takes. The used pitches go along as
// they do at initialisation and on Reset, so the three ways of building the kit follow the same
// rules.
void CRynDrumRangePage::RebuildKit(const std::vector<uint8_t>& pitches)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynSegmentEvent event;
    const CKepEventKernel kit = *event.MakeDrumKit(static_cast<int32_t>(pitches.size()), pitches.data());
    m_kit.Build(&kit, m_used);
}

void CRynDrumRangePage::OnPresets()
{
    CVrxTraceScope trace(kFileId, 16);
    // Over the sheet, like the sheet's other boxes.
    CRynDrumPresetsDlg dialog(window());
    dialog.Setup(&m_names, &m_kits, m_text, m_back);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<uint8_t> drums;
    bool merge = false;
    dialog.GetResult(drums, merge);
    // The current pitches, the chosen kit and the merge flag are combined first; the kit is then
    // rebuilt as a whole instead of being edited drum by drum.
    RebuildKit(RynTakeDrumKit(m_kit.GetPitches(), drums, merge));
    Refresh();
    SetModified(true);
}

void CRynDrumRangePage::OnResetClicked()
{
    CVrxTraceScope trace(kFileId, 17);
    CKepEventKernel setting;
    // The default setting comes from the base page and then passes through Build like a stored
    // one, with the same used pitches.
    AskDefault(setting);
    m_kit.Build(&setting, m_used);
    Refresh();
    SetModified(true);
}

// Sounds drums with the part's setup events on its channel. A play button plays the whole
// selection of its list, while a change of selection plays just the current item, and that only if
// SoundAction allows it. Selecting five drums one after another thus sounds one at a time instead
// of a growing cluster.
void CRynDrumRangePage::PlayDrums(bool include, bool fromButton)
{
    CVrxTraceScope trace(kFileId, 18);
    if (!rynpart::HasOutput(false) || (!fromButton && !rynpart::SoundAction()))
        return;
    std::vector<int> pitches;
    if (fromButton) {
        for (uint8_t pitch : Selected(include))
            pitches.push_back(pitch);
    } else if (QListWidget* list = List(include); list != nullptr && list->currentItem() != nullptr) {
        pitches.push_back(list->currentItem()->data(Qt::UserRole).toInt());
    }
    rynpart::PlayPitches(pitches, 100, 100, &m_setupEvents, Channel());
}

bool CRynDrumRangePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    // Other notices from the two lists end here, since their selection changes already arrive
    // through the connection made in OnInitDialog.
    if (code != BN_CLICKED)
        return id == kInclude || id == kExclude || CRynPartRangePage::OnCommand(id, code, lParam);
    switch (id) {
    case kMoveUp:
    case kMoveDown:
        MoveSelected(id == kMoveUp);
        return true;
    case kPlayIncluded:
    case kPlayExcluded:
        if (rynpart::HasOutput(true))
            PlayDrums(id == kPlayIncluded, true);
        return true;
    case kAdd:
        OnAdd();
        return true;
    case kRemove:
        OnRemove();
        return true;
    case kPresets:
        OnPresets();
        return true;
    case kReset:
        OnResetClicked();
        return true;
    case kShowAll:
        // FillLists reads the box itself. Refresh also forgets the recently removed drums, so
        // unchecking it brings back the plain filter.
        Refresh();
        return true;
    default:
        return CRynPartRangePage::OnCommand(id, code, lParam);
    }
}
