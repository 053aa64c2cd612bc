/*
 * Lets the user send the content of each track to another track and decide what becomes of a track
 * that nothing lands on. m_rows holds the state, and two grids show it side by side with matching
 * row numbers. A change in a grid goes through OnCommand to SetDestination or SetOriginal, which
 * check it against m_rows; a new destination then updates the other rows and the grids. GetSetup
 * turns the rows into pairs of source and destination. The song settings must be set before the
 * page is initialised.
 */
#include "music/songdialogs/RynExchangePage.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/RynImportRequest.h"
#include "music/song/RynSongSettings.h"
#include "music/songdialogs/PartListEntry.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr uint16_t kFileId = 2362;
constexpr int kOriginalNames = 10475;
constexpr int kMsgNothingMoves = 10476;
constexpr int32_t kRhythmKind = 2;

// The destination list a kind chooses from: rhythms and melodies share one.
int ListOf(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 5);
    // Kinds 2 and 4 both give 4, so a track of either kind is offered the tracks of both; a track
    // of kind 3 is offered kind 3 alone.
    return kind == 2 || kind == 4 ? 4 : kind;
}

KepColor ElementColour(uint16_t element, const QColor& fallback)
{
    CVrxTraceScope trace(kFileId, 6);
    const QColor colour = RynElementColor(element, fallback);
    // Red goes into the lowest byte: red 16, green 32, blue 48 gives 0x302010.
    return KepColor(uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16);
}

} // namespace

CRynExchangePage::CRynExchangePage()
    : CKepPropertyPage(kDialogId, 0)
{
    CVrxTraceScope trace(kFileId, 7);
    const std::string names = RynDialogText(kOriginalNames);
    // Value v takes field v - 1 of a single text, so the fields must stand in the order of the
    // values.
    for (int v = kPreserve; v <= kRemove; ++v)
        m_originalTexts.push_back(RynTextField(names, v - 1));
}

CRynExchangePage::~CRynExchangePage() = default;

// Builds one row for each part of kinds 2 to 6, with the destinations it may choose from. Rows
// start out pointing at themselves, so nothing moves until the user changes something.
void CRynExchangePage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 1);
    m_rows.clear();
    // The destinations of every list, from the song's fixed track layout.
    std::vector<std::pair<uint32_t, std::string>> layout;
    for (const RynLayoutTrack& entry : RynLayoutTracks(*m_settings)) {
        // The low 16 bits of a key are the track id; the kind is read from them.
        const int32_t kind = RynTrackKind(uint16_t(entry.key));
        if (kind < 2 || kind > 6)
            continue;
        const RynPartRecord* part = m_settings->GetParts().Lookup(uint16_t(entry.key));
        // Named as the layout names it: a paired track reads with its partner first.
        layout.emplace_back(part != nullptr ? RynTrackKey(*part) : entry.key, entry.name);
    }
    const CRynSongParts& parts = m_settings->GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        const int32_t kind = RynTrackKind(part.trackId);
        if (kind == 0 || kind == 1)
            continue; // the control and chord tracks have no key
        if (kind > 6) {
            AssertFail(286);
            continue;
        }
        Row row;
        row.key = RynTrackKey(part);
        // A zero result means there is no caption, and the part's own name stands in.
        if (m_settings->GetPartCaption(row.name, part.trackId) == 0)
            row.name = part.name;
        row.destination = row.key;
        // A track outside the layout can still keep its own content.
        const bool inLayout = std::any_of(layout.begin(), layout.end(),
                                          [&row](const auto& entry) { return entry.first == row.key; });
        if (!inLayout) {
            // Its own key comes first among the choices; without it the starting destination would
            // not be in the row's list and SetDestination would refuse a return to it.
            row.choices.push_back(row.key);
            row.choiceNames.push_back(row.name);
        }
        for (const auto& [key, name] : layout) {
            if (ListOf(RynTrackKind(uint16_t(key))) == ListOf(kind)) {
                row.choices.push_back(key);
                row.choiceNames.push_back(name);
            }
        }
        // The grid takes the values and the names as two parallel lists, so position i must mean
        // the same track in both.
        row.values.assign(row.choices.begin(), row.choices.end());
        m_rows.push_back(row);
    }
}

bool CRynExchangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertyPage::OnInitDialog();
    if (m_settings == nullptr) {
        AssertFail(406);
        return true;
    }
    // The count starts at 1 and rises with each real change. GetSetup returns it, so a caller can
    // tell whether the setup differs from one it took earlier.
    m_changes = 1;
    m_sources = new CKepPropGridCtrl;
    if (m_sources->CreateFromItem(this, kRows)) {
        rynpart::ColourGrid(*m_sources, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 17, 19);
    } else {
        // The pointer is cleared along with the grid, because the later methods test it to see
        // whether there is a grid to work with.
        delete m_sources;
        m_sources = nullptr;
    }
    m_originals = new CKepPropGridCtrl;
    if (m_originals->CreateFromItem(this, kOriginals)) {
        rynpart::ColourGrid(*m_originals, KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), 0, 18);
        // The same row height, so that each original-content row stands beside its source row.
        if (m_sources != nullptr)
            m_originals->SetFixedRowHeight(m_sources->GetRowHeight());
    } else {
        delete m_originals;
        m_originals = nullptr;
    }
    // The two labels in the theme's group text colour.
    const KepColor group = CKepThemeXP().GetGroupTextColor();
    for (const int id : {kDestinationLabel, kOriginalLabel}) {
        if (QWidget* label = GetDlgItem(id)) {
            QPalette palette = label->palette();
            // The group colour has red in its low byte and is taken apart accordingly.
            palette.setColor(QPalette::WindowText,
                             QColor(int(group & 0xFF), int((group >> 8) & 0xFF), int((group >> 16) & 0xFF)));
            label->setPalette(palette);
        }
    }
    // The order matters: the rows must exist before their original content can be worked out, and
    // both must be ready before the grids are filled.
    BuildRows();
    UpdateOriginalContent();
    ShowRows();
    return true;
}

// A track's original content is a question only when no row lands on that track. If A goes to B
// and B stays, nothing lands on A, so A can be chosen and starts with kClear; if B then goes to A,
// both tracks are taken and both choices fall back to 0. A choice already made is kept as long as
// its track stays free. Only the track ids in the low 16 bits are compared.
void CRynExchangePage::UpdateOriginalContent()
{
    CVrxTraceScope trace(kFileId, 8);
    for (Row& row : m_rows) {
        const bool free = std::none_of(m_rows.begin(), m_rows.end(),
                                       [&row](const Row& other) { return (other.destination & 0xFFFF) == (row.key & 0xFFFF); });
        if (free) {
            if (row.original == 0)
                row.original = kClear;
            row.originalEnabled = true;
        } else {
            row.original = 0;
            row.originalEnabled = false;
        }
    }
}

// Tells the sheet whether the chord page is needed: 1 as soon as one track of another kind goes to
// a rhythm track, else 0. A rhythm sent to another rhythm does not count.
void CRynExchangePage::UpdateChordPage()
{
    CVrxTraceScope trace(kFileId, 9);
    bool rhythm = false;
    for (const Row& row : m_rows)
        rhythm = rhythm
            || (RynTrackKind(uint16_t(row.key)) != kRhythmKind && RynTrackKind(uint16_t(row.destination)) == kRhythmKind);
    SendToSheet(kRynAskExchangeChordPage, rhythm ? 1 : 0);
}

// Accepts only a key from the row's own choices. Choosing the current destination again succeeds
// without raising the change count. Two rows may share a destination.
bool CRynExchangePage::SetDestination(int row, uint32_t key)
{
    CVrxTraceScope trace(kFileId, 10);
    if (row < 0 || row >= int(m_rows.size()))
        return false;
    Row& r = m_rows[size_t(row)];
    if (std::find(r.choices.begin(), r.choices.end(), key) == r.choices.end())
        return false;
    if (r.destination != key) {
        r.destination = key;
        ++m_changes;
        UpdateChordPage();
        // One new destination can free or occupy other tracks, so all rows are worked out again
        // before the grids are brought up to date.
        UpdateOriginalContent();
        ShowOriginals();
    }
    return true;
}

// Refuses a row whose track receives content, since its original content is not open to choice,
// and any value outside kPreserve to kRemove.
bool CRynExchangePage::SetOriginal(int row, int value)
{
    CVrxTraceScope trace(kFileId, 11);
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[size_t(row)].originalEnabled || value < kPreserve
        || value > kRemove)
        return false;
    if (m_rows[size_t(row)].original != value) {
        m_rows[size_t(row)].original = value;
        ++m_changes;
    }
    return true;
}

// Writes the exchange as two parallel lists, where items[i] goes to destinations[i]. A row with
// key 5 sent to 7 gives the pair 5, 7. If its original is to be preserved, 5, 5 follows, and if it
// is to be cleared, 0, 5. A row set to kRemove, or one whose track is taken, adds no second pair.
int CRynExchangePage::GetSetup(CRynImportRequest& setup) const
{
    CVrxTraceScope trace(kFileId, 12);
    setup.settings = m_settings;
    setup.options = nullptr;
    setup.section = nullptr;
    setup.items.clear();
    setup.destinations.clear();
    for (const Row& row : m_rows) {
        setup.items.push_back(row.key);
        setup.destinations.push_back(row.destination);
        if (row.original == kPreserve) {
            setup.items.push_back(row.key);
            setup.destinations.push_back(row.key);
        } else if (row.original == kClear) {
            setup.items.push_back(0);
            setup.destinations.push_back(row.key);
        }
    }
    return m_changes;
}

LRESULT CRynExchangePage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 13);
    const bool moves = std::any_of(m_rows.begin(), m_rows.end(),
                                   [](const Row& row) { return (row.destination & 0xFFFF) != (row.key & 0xFFFF); });
    // If each track still goes to itself there is nothing to exchange; the user is told and -1
    // keeps the wizard on this page.
    if (!moves) {
        RynAsk(kMsgNothingMoves, {}, kKepMbOk | kKepMbIconInformation);
        return -1;
    }
    return CKepPropertyPage::OnWizardNext();
}

void CRynExchangePage::ShowRows()
{
    CVrxTraceScope trace(kFileId, 14);
    // Notices of changed values are ignored while this flag is set, so filling the grids is not
    // taken for input from the user.
    m_showing = true;
    if (m_sources != nullptr) {
        m_sources->RemoveAllRows();
        for (const Row& row : m_rows) {
            CKepPropRow definition;
            definition.id = int32_t(row.key);
            definition.type = KEP_ROW_LIST;
            definition.name = row.name;
            // The grid leaves the drawing of the destination to the page, which gets it as
            // WM_DRAWITEM in WindowProc.
            definition.flags = KEP_ROWF_OWNERDRAW;
            // The definition points at vectors inside m_rows instead of copying them.
            // SetDestination and SetOriginal leave these vectors alone; after BuildRows the grids
            // must be filled again.
            definition.values = &row.values;
            definition.texts = &row.choiceNames;
            m_sources->AddRow(definition, int32_t(row.destination), false);
        }
    }
    if (m_originals != nullptr) {
        m_originals->RemoveAllRows();
        for (const Row& row : m_rows) {
            CKepPropRow definition;
            definition.id = int32_t(row.key);
            definition.type = KEP_ROW_LIST;
            definition.values = &m_originalValues;
            definition.texts = &m_originalTexts;
            m_originals->AddRow(definition, 0, true);
        }
    }
    m_showing = false;
    // Called after the flag is cleared, because ShowOriginals sets and clears the same plain flag
    // itself and the two would not nest.
    ShowOriginals();
}

// Shows each row's destination and original content as the page holds them.
void CRynExchangePage::ShowOriginals()
{
    CVrxTraceScope trace(kFileId, 15);
    m_showing = true;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const int index = int(r);
        if (m_sources != nullptr && index < m_sources->GetRowCount()
            && m_sources->GetValue(index) != int32_t(m_rows[r].destination))
            m_sources->SetValue(index, int32_t(m_rows[r].destination));
        if (m_originals == nullptr || index >= m_originals->GetRowCount())
            continue;
        // Zero stands for no choice at all and is shown as an unset cell, not as one of the
        // options.
        if (m_rows[r].original == 0) {
            if (!m_originals->IsValueUnset(index))
                m_originals->SetValueUnset(index);
        } else if (m_originals->IsValueUnset(index) || m_originals->GetValue(index) != m_rows[r].original) {
            m_originals->SetValue(index, m_rows[r].original);
        }
        if (m_originals->GetRow(index).enabled != m_rows[r].originalEnabled)
            m_originals->SetRowEnabled(index, m_rows[r].originalEnabled);
    }
    m_showing = false;
}

bool CRynExchangePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 16);
    if (id != kRows && id != kOriginals)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    CKepPropGridCtrl* grid = id == kRows ? m_sources : m_originals;
    if (grid == nullptr)
        return true;
    // The grids were filled in the order of m_rows, so the current grid row is also the index into
    // it.
    if (code == KEP_GN_CHANGED && !m_showing) {
        const int row = grid->GetCurrentRow();
        if (row >= 0 && row < int(m_rows.size())) {
            if (id == kRows)
                SetDestination(row, uint32_t(grid->GetValue(row)));
            else if (!grid->IsValueUnset(row))
                SetOriginal(row, grid->GetValue(row));
        }
    } else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT) {
        rynpart::TabOutOfGrid(*grid, code);
    }
    return true;
}

LRESULT CRynExchangePage::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 17);
    if (message == WM_DRAWITEM && int(wParam) == kRows) {
        // The message counts as handled even when there is nothing to draw on.
        if (const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam); item != nullptr && item->dc != nullptr)
            DrawDestination(*item);
        return 1;
    }
    return CKepPropertyPage::WindowProc(message, wParam, lParam);
}

// A destination track by its name, bold, in the song's colours of that track.
void CRynExchangePage::DrawDestination(const KepDrawItemStruct& item) const
{
    CVrxTraceScope trace(kFileId, 18);
    // The item data holds the destination key, whose low half is the track id: 0x00030005 gives
    // track 5.
    const auto trackId = uint16_t(uint32_t(item.itemData) & 0xFFFF);
    const RynPartRecord* part = m_settings != nullptr && trackId != 0 ? m_settings->GetParts().Lookup(trackId) : nullptr;
    std::string text;
    if (m_settings == nullptr || m_settings->GetPartCaption(text, trackId) == 0)
        text = part != nullptr ? part->name : std::string();
    KepColor ink = KepGetSysColor(COLOR_WINDOWTEXT);
    KepColor back = KepGetSysColor(COLOR_WINDOW);
    // Without settings or a track the system's window colours stay; otherwise the song's colours
    // apply, with black on white as the fallback.
    if (m_settings != nullptr && trackId != 0) {
        ink = ElementColour(m_settings->GetPartColourId(trackId), QColor(0, 0, 0));
        back = ElementColour(m_settings->GetPartShadeId(trackId), QColor(255, 255, 255));
    }
    const int height = item.rcItem.bottom - item.rcItem.top;
    KepLogFont font = KepLogFontOf(VrxGetAppFont(false, true));
    // The text takes 85 percent of the row height, so a row of 20 pixels gets a font height of 17.
    font.height = MulDiv(height, 85, 100);
    RynDrawPartListEntry(item, text, font, ink, back);
}
