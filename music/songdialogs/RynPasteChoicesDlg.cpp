/*
 * Lets the user settle how copied cells are pasted and writes each choice into the caller's
 * CRynPasteClipData as it is made, so nothing is left to collect on OK. OnInitDialog fills the
 * fixed lists and the destination grid once. ShowControls brings the buttons, boxes and alignment
 * list in line with the paste again after a change of operation or alignment. Grid edits pass
 * through OnGridChanged, where one new destination may alter other rows before the whole column is
 * stored. The paste is held by reference and has to outlive the dialog.
 */
#include "music/songdialogs/RynPasteChoicesDlg.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/PartListEntry.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QFontMetrics>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2173;
}  // namespace

namespace {
constexpr int kNoneText = 6144;
constexpr int kFitTexts = 10458;
constexpr int kAlignTexts = 10267;
constexpr uint16_t kCheckMissingTrack = 441;
constexpr int kAlignmentCount = 3;

// Gives 0 for an id that is not one of the four operation buttons.
constexpr uint16_t OperationOf(int id)
{
    return id == CRynPasteChoicesDlg::kReplace ? CRynPasteData::kReplace
        : id == CRynPasteChoicesDlg::kMerge    ? CRynPasteData::kMerge
        : id == CRynPasteChoicesDlg::kInsert   ? CRynPasteData::kInsert
        : id == CRynPasteChoicesDlg::kAppend   ? CRynPasteData::kAppend
                                               : 0;
}

// Packs red into the lowest byte, then green, then blue: QColor(255, 128, 0) becomes 0x0080FF.
// OnInitDialog unpacks the heading's colour in the same order.
KepColor ToKepColor(const QColor& colour)
{
    CVrxTraceScope trace(kFileId, 1);
    return KepColor(uint32_t(colour.red()) | (uint32_t(colour.green()) << 8) | (uint32_t(colour.blue()) << 16));
}
} // namespace

CRynPasteChoicesDlg::CRynPasteChoicesDlg(CRynPasteClipData& paste, const CRynSongSettings* settings, QWidget* parent)
    : CKepDialog(8469, parent)
    , m_paste(paste)
    , m_settings(settings)
    , m_grid(new CKepPropGridCtrl)
{
    CVrxTraceScope trace(kFileId, 2);
    // With no target parts to choose from, the only destination offered is "(none)", whose value
    // is 0.
    if (const CRynSongParts* parts = paste.GetTargetParts())
        m_lists = RynBuildDestinationLists(*parts, RynDialogText(kNoneText));
    else
        m_lists[0] = RynDestinationList { { 0 }, { RynDialogText(kNoneText) } };
}

CRynPasteChoicesDlg::~CRynPasteChoicesDlg()
{
    CVrxTraceScope trace(kFileId, 3);
    // The grid is created without a parent. If the dialog goes away before the grid was placed in
    // it, nothing else would delete it; once it has a parent, Qt deletes it along with that
    // parent.
    if (m_grid->parent() == nullptr)
        delete m_grid;
}

QComboBox* CRynPasteChoicesDlg::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Null when the item is absent or is not a combo box, so callers test the result before using
    // it.
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

bool CRynPasteChoicesDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDialog::OnInitDialog();
    if (m_grid->CreateFromItem(this, kGrid)) {
        // The last argument depends on the number of tracks: 6 tracks still give 16, 7 give 14.
        rynpart::ColourGrid(*m_grid, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 14,
            m_paste.trackCount > 6 ? 14 : 16);
        m_grid->SetFixedRowHeight(QFontMetrics(VrxGetAppFont(true, false)).height());
    }
    RynExpandItemText(this, kAlignLabel);
    // The heading over the grid reads like a group box's caption, on its own ground.
    if (QWidget* heading = GetDlgItem(kDestinationLabel)) {
        const KepColor ink = CKepThemeXP().GetGroupTextColor();
        QPalette colours = heading->palette();
        colours.setColor(QPalette::WindowText, QColor(int(ink & 0xFF), int((ink >> 8) & 0xFF), int((ink >> 16) & 0xFF)));
        heading->setPalette(colours);
        // Without this the heading would not fill its own background, and whatever lies behind it
        // would show through.
        heading->setAutoFillBackground(true);
    }
    // The row number is stored as fitChoice and used again as the index to select, so the order of
    // these three texts carries meaning.
    if (QComboBox* fit = Combo(kFitToTrack)) {
        const std::string texts = RynDialogText(kFitTexts);
        for (int k = 0; k < 3; ++k)
            fit->addItem(RynQText(" " + RynTextField(texts, k)));
    }
    // Which operations are allowed is settled once here; ShowControls later changes only which of
    // them is checked.
    for (int id : { kReplace, kMerge, kInsert, kAppend })
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(m_paste.IsModeAllowed(OperationOf(id)));
    ShowControls();
    AddRows();
    return true;
}

// Gathers the facts about the paste, has RynGetPasteChoiceState work out what applies, and sets
// the controls from the answer. Call it after any change to the operation or the alignment, since
// both are among those facts.
void CRynPasteChoicesDlg::ShowControls()
{
    CVrxTraceScope trace(kFileId, 6);
    const uint16_t operation = m_paste.pasteMode;
    for (int id : { kReplace, kMerge, kInsert, kAppend })
        RynCheck(GetDlgItem(id), OperationOf(id) == operation);
    RynPasteChoiceFacts facts;
    facts.operation = operation;
    facts.singleCell = m_paste.singleCell != 0;
    facts.metersDiffer = m_paste.MeterDiffers();
    facts.barAlignment = m_paste.barFit;
    facts.alignmentAllowed = m_paste.BarsFit();
    facts.noAlignmentAllowed = m_paste.LengthFits();
    facts.hasRepeats = m_paste.HasRepeats();
    facts.hasAutostyles = m_paste.HasAutostyles();
    facts.targetIsStyle = m_paste.IsTargetStyle();
    const RynPasteChoiceState state = RynGetPasteChoiceState(facts);
    // The check mark comes from the paste even when the box is disabled, so a greyed box still
    // shows the stored choice and gets it back unchanged when it is enabled again.
    const auto box = [this](int id, bool enabled, bool checked) {
        if (QWidget* item = GetDlgItem(id)) {
            item->setEnabled(enabled);
            RynCheck(item, checked);
        }
    };
    box(kControlEvents, state.controlEvents, m_paste.pasteBars != 0);
    box(kRepeatEvents, state.repeatEvents, m_paste.useRepeatRenderings);
    box(kAutostyleEvents, state.autostyleEvents, m_paste.useAutostyleRenderings);
    if (QComboBox* fit = Combo(kFitToTrack)) {
        const QSignalBlocker blocker(fit);
        fit->setCurrentIndex(m_paste.fitChoice);
    }
    if (QComboBox* align = Combo(kAlign)) {
        // Signals are held back while the list is rebuilt. Were the emptied list reported as a
        // selection change, OnCommand would find no current row, store alignment 0 and call
        // ShowControls again from inside this one.
        const QSignalBlocker blocker(align);
        align->clear();
        const std::string texts = RynDialogText(kAlignTexts);
        // The list may offer only some of the alignments, so each row carries its number as item
        // data. If 0 and 2 are offered, alignment 2 sits in row 1, and findData(2) returns that
        // row. A stored alignment that is not offered gives -1, which leaves nothing selected.
        for (const uint16_t k : state.alignments)
            align->addItem(RynQText(" " + RynTextField(texts, k)), int(k));
        align->setCurrentIndex(align->findData(int(m_paste.barFit)));
        align->setEnabled(state.alignment);
    }
    if (QWidget* label = GetDlgItem(kAlignLabel))
        label->setEnabled(state.alignment);
}

// Adds one row for each copied track, in the order of m_paste.tracks; OnGridChanged relies on that
// order when it stores the column.
void CRynPasteChoicesDlg::AddRows()
{
    CVrxTraceScope trace(kFileId, 7);
    for (size_t k = 0; k < m_paste.tracks.size(); ++k) {
        const RynPasteTrack& track = m_paste.tracks[k];
        const RynDestinationList& list = RynDestinationsFor(m_lists, track.partId);
        CKepPropRow row;
        row.id = track.partId;
        row.type = KEP_ROW_LIST;
        row.name = track.partName;
        row.flags = KEP_ROWF_OWNERDRAW;
        // The row is given the addresses of the list's values and texts, so the lists built in the
        // constructor must stay in place while the grid uses them.
        row.values = &list.values;
        row.texts = &list.texts;
        // A track with no stored target starts at 0, "(none)": with three tracks and two target
        // ids, the third row gets 0.
        m_grid->AddRow(row, k < m_paste.targetIds.size() ? m_paste.targetIds[k] : 0, false);
    }
}

// Reads the whole column, lets RynResolveDestinations adjust it around the row just edited, then
// writes the result to the grid and the paste.
void CRynPasteChoicesDlg::OnGridChanged()
{
    CVrxTraceScope trace(kFileId, 8);
    std::vector<int32_t> values;
    for (int i = 0; i < m_grid->GetRowCount(); ++i)
        values.push_back(m_grid->GetValue(i));
    const int edited = m_grid->GetCurrentRow();
    if (edited >= 0 && edited < int(values.size())) {
        // The values are resolved in place, so a copy is needed to tell which rows changed; only
        // those are written back to the grid.
        const std::vector<int32_t> before = values;
        RynResolveDestinations(values, size_t(edited), m_lists);
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] != before[i])
                m_grid->SetValue(int(i), values[i]);
    }
    // The whole column is stored, even when no other row was adjusted, so that targetIds keeps one
    // entry for each row.
    m_paste.targetIds.assign(values.begin(), values.end());
}

bool CRynPasteChoicesDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    switch (id) {
    case kReplace:
    case kMerge:
    case kInsert:
    case kAppend:
        // A click counts only if it leaves the button checked. The new operation can change which
        // boxes and alignments apply, hence the refresh.
        if (code == BN_CLICKED && RynIsChecked(GetDlgItem(id))) {
            m_paste.SetPasteMode(OperationOf(id), false);
            ShowControls();
        }
        return true;
    case kControlEvents:
        if (code == BN_CLICKED)
            m_paste.pasteBars = RynIsChecked(GetDlgItem(id)) ? 1 : 0;
        return true;
    case kRepeatEvents:
        if (code == BN_CLICKED)
            m_paste.useRepeatRenderings = RynIsChecked(GetDlgItem(id));
        return true;
    case kAutostyleEvents:
        if (code == BN_CLICKED)
            m_paste.useAutostyleRenderings = RynIsChecked(GetDlgItem(id));
        return true;
    case kFitToTrack:
        // An empty selection keeps the previous choice here, whereas the alignment below falls
        // back to 0.
        if (code == CBN_SELCHANGE)
            if (QComboBox* fit = Combo(id); fit != nullptr && fit->currentIndex() >= 0)
                m_paste.fitChoice = uint16_t(fit->currentIndex());
        return true;
    case kAlign:
        if (code == CBN_SELCHANGE) {
            QComboBox* align = Combo(id);
            // Takes the alignment from the row's data, not its position, as ShowControls may have
            // left some alignments out. The result is then held to 0 to 2.
            const int chosen = align != nullptr && align->currentIndex() >= 0 ? align->currentData().toInt() : 0;
            m_paste.barFit = uint16_t(std::clamp(chosen, 0, kAlignmentCount - 1));
            ShowControls();
        }
        return true;
    case kGrid:
        if (code == KEP_GN_CHANGED)
            OnGridChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        return true;
    default:
        return CKepDialog::OnCommand(id, code, lParam);
    }
}

LRESULT CRynPasteChoicesDlg::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    // For WM_DRAWITEM, wParam is the id of the control that needs drawing. The grid's message
    // counts as handled even when there is nothing to draw on.
    if (message == WM_DRAWITEM && int(wParam) == kGrid) {
        if (const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam);
            item != nullptr && item->dc != nullptr)
            DrawValue(*item);
        return 1;
    }
    return CKepDialog::WindowProc(message, wParam, lParam);
}

// A destination in the song's colours of its track, "(none)" in the window's.
void CRynPasteChoicesDlg::DrawValue(const KepDrawItemStruct& item) const
{
    CVrxTraceScope trace(kFileId, 11);
    const auto trackId = uint16_t(item.itemData);
    const CRynSongParts* parts = m_paste.GetTargetParts();
    const RynPartRecord* part = trackId != 0 && parts != nullptr ? parts->Lookup(trackId) : nullptr;
    // An id with no part in the target is reported, and the code after it treats the cell like
    // "(none)", since part stays null.
    if (trackId != 0 && part == nullptr)
        AssertFail(kCheckMissingTrack);
    KepLogFont font = m_grid->GetValueFont();
    std::string text;
    KepColor ink = KepGetSysColor(COLOR_WINDOWTEXT);
    KepColor back = KepGetSysColor(COLOR_WINDOW);
    if (part != nullptr) {
        text = part->name;
        font.weight = FW_BOLD;
        // Without settings the track's name is still bold but keeps the window's colours.
        if (m_settings != nullptr) {
            ink = ToKepColor(RynElementColor(m_settings->GetPartColourId(trackId), QColor(0, 0, 0)));
            back = ToKepColor(RynElementColor(m_settings->GetPartShadeId(trackId), QColor(255, 255, 255)));
        }
    } else {
        text = RynDialogText(kNoneText);
    }
    const int height = item.rcItem.bottom - item.rcItem.top;
    // The text takes 80 percent of the cell's height: a cell 20 high gets a font height of 16.
    font.height = MulDiv(height, 80, 100);
    RynDrawPartListEntry(item, text, font, ink, back);
}
