/*
 * Turns the selected source tracks into a section, shows it in a playable grid, and pairs each
 * imported melodic track with a destination track of the song layout. Activation asks the sheet
 * for the selection; a changed revision schedules an import that a timer runs later, and its
 * result fills the rows, the grid and the buttons. m_busy covers the time from scheduling to
 * import, so commands that need the section test it with m_section and m_error. m_revision goes up
 * when the result or a destination changes, and GetSetup returns it with the request. Playback has
 * two states: m_pollTimer runs from a successful start, m_playing is set once the started message
 * arrives.
 */
#include "music/songdialogs/RynImportSectionPage.h"
#include "music/songdialogs/RynPageButtons.h"

#include "framework/controls/KepDrawItem.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSectionSetup.h"
#include "music/songdialogs/PartListEntry.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/tracks/RynMidiTextMap.h"
#include "platform/resources/KepResources.h"
#include "common/VrxFormat.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/ImportAutoselect.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynMidiImporter.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynImportGridRows.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "framework/drawing/KepThemeXP.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QTimerEvent>

namespace {
// Names the file in every trace scope; the second number is distinct for each function, so a new
// function takes one not yet used.
constexpr uint16_t kFileId = 2127;
}  // namespace

namespace {

// Track kinds as RynTrackKind returns them. Kinds 5 and 6 appear below as plain numbers, each with
// a destination list of its own.
constexpr int32_t kRhythmKind = 2;
constexpr int32_t kMelodyKind = 4;
constexpr int kMsgLogCaption = 10362;
constexpr uint16_t kLogHelp = 3;  // the log window's help topic: the import log's
constexpr int kMsgDestinations = 10366;
constexpr int kNoneText = 6144;
// The player's messages to the listener. The position message carries a packed position, the
// stopped message a non-zero value when the stream was cancelled.
constexpr uint32_t kMsgStarted = 0x140A;
constexpr uint32_t kMsgPosition = 0x140B;
constexpr uint32_t kMsgStopped = 0x140D;
// The grid's layout values: lines of 7 quarters (at least 8), rows of 250 (at most 200).
constexpr int32_t kLineQuarters = 7;
constexpr int32_t kLineHeight = 250;
constexpr int kMsgNoDestination = 10367;
constexpr int kIgnoredFormat = 10465;
constexpr int kItemNoteNames = 202;
constexpr int kItemOctave = 212;
constexpr uint16_t kSourceColour = 229;
constexpr uint16_t kSourceShade = 230;
constexpr uint16_t kTextColour = 101;
constexpr uint16_t kLogText = 222;
constexpr uint16_t kLogBack = 223;

// The program's General MIDI instrument names, for the log.
const MidiNameLookup& InstrumentNames()
{
    CVrxTraceScope trace(kFileId, 3);
    // Built on the first call and never deleted. The lookup below reads it through this static
    // pointer, and the importer is given the lookup's address, so both have to outlive any single
    // import.
    static const CRynMidiTextMap* table = [] {
        auto* names = new CRynMidiTextMap;
        names->Load(kRynResourceData, kRynInstrumentNamesId);
        return names;
    }();
    static const MidiNameLookup lookup = [](int number) { return table->GetNameOrEmpty(number); };
    return lookup;
}

// The program's strings are in code page 1252 while fromStdString expects UTF-8, so accented bytes
// such as 0xE9 have to be converted first.
QString Text(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Which of the three destination lists an imported track of this id chooses from.
int ListOf(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 5);
    // Kind 5 takes list 1, kind 6 list 2, everything else list 0. Import fills the lists by the
    // same mapping, so the two have to change together.
    const int32_t kind = RynTrackKind(trackId);
    return kind == 5 ? 1 : kind == 6 ? 2 : 0;
}

} // namespace

// The refex and undo objects are made once and handed as raw pointers to each section the page
// creates, so they have to stay alive as long as a section uses them.
CRynImportSectionPage::CRynImportSectionPage()
    : CKepPropertyPage(kDialogId, 0)
    , m_refex(std::make_unique<CRynSectionRefex>())
    , m_undo(std::make_unique<CRynUndoManager>())
{
    CVrxTraceScope trace(kFileId, 6);
    // The listener holds a plain pointer to the page. Its second argument means something
    // different for each message: a position for one, a cancelled flag for another, nothing for
    // the started message.
    m_player.SetListener([this](uint32_t message, int64_t second) {
        if (message == kMsgStarted)
            OnStreamStarted();
        else if (message == kMsgPosition)
            OnStreamPosition(second);
        else if (message == kMsgStopped)
            OnStreamStopped(second != 0);
    });
}

CRynImportSectionPage::~CRynImportSectionPage() = default;

// Runs on each activation. An import is scheduled only if there is no section yet or the sheet's
// revision differs from the last one taken; otherwise rows, destinations and options stay as the
// user left them when going back and forth.
void CRynImportSectionPage::Rebuild()
{
    CVrxTraceScope trace(kFileId, 7);
    RynSourceSelection selection;
    // The sheet fills the selection through the pointer and answers with its revision number.
    const int revision = int(SendToSheet(kRynAskSelection, reinterpret_cast<LPARAM>(&selection)));
    if (m_section && revision == m_sourceRevision)
        return;
    m_sourceRevision = revision;
    // The selection is copied into members because the import runs later from the timer, and
    // GetImportLog reads the same values again.
    m_sources = selection.sources;
    m_division = selection.division;
    m_endTick = selection.endTick;
    // A new choice of tracks starts from the import's own choices.
    InitMidiImportOptions(m_options);
    Schedule();
}

// The page shows first, with its progress bar; the import runs on the timer.
void CRynImportSectionPage::Schedule()
{
    CVrxTraceScope trace(kFileId, 39);
    // Playback ends first, since the section being played is about to be replaced.
    StopPlay();
    m_busy = true;
    // With the rows gone, GetSetup hands out no items or destinations while the import is pending,
    // although m_section still holds the previous result until Import replaces it.
    m_rows.clear();
    m_ignored = 0;
    if (HasWindow()) {
        if (m_grid != nullptr)
            m_grid->ClearSection();
        if (m_destinations != nullptr) {
            m_destinations->RemoveAllRows();
            m_destinations->hide();
        }
        if (auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress))) {
            progress->setRange(0, 100);
            progress->setValue(0);
            progress->show();
        }
        UpdateControls();
        update();
    }
    // A second request before the timer fires shares the pending one. Import reads sources and
    // options from the members when it runs, so the latest values count.
    if (m_importTimer == 0)
        m_importTimer = startTimer(1);
}

// Called by the timer, but can also be called directly to get the result at once. Without a
// pending request it does nothing beyond ending the timer.
void CRynImportSectionPage::RunScheduled()
{
    CVrxTraceScope trace(kFileId, 40);
    if (m_importTimer != 0) {
        // Qt timers repeat until they are killed; left running, this one would fire again every
        // millisecond.
        killTimer(m_importTimer);
        m_importTimer = 0;
    }
    if (!m_busy)
        return;
    // Cleared before anything is shown, because ShowSection, UpdateControls and
    // UpdateWizardButtons all read it and would otherwise treat the page as still importing.
    m_busy = false;
    Import();
    if (!HasWindow())
        return;
    ShowRows();
    ShowSection();
    // The result is there to be played and auditioned from the keyboard.
    if (m_grid != nullptr && m_grid->HasSection())
        m_grid->setFocus(Qt::OtherFocusReason);
    UpdateChordPage();
    UpdateWizardButtons(true);
}

void CRynImportSectionPage::UpdateWizardButtons(bool fromTimer)
{
    CVrxTraceScope trace(kFileId, 41);
    // The wizard buttons belong to the sheet and serve whichever page is active, so an inactive
    // page leaves them alone.
    if (GetSheet() == nullptr || GetSheet()->GetActivePage() != this)
        return;
    // Next stays on without a destination: pressing it says what is missing.
    const LPARAM buttons = PSWIZB_BACK | (m_busy ? 0 : PSWIZB_NEXT);
    // On activation the sheet sets its buttons after this page: the page's own come later.
    if (fromTimer)
        KepSendMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, buttons);
    else
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, buttons);
}

// Replaces the section, the rows and the destination lists. On refusal m_error holds the reason
// and the rows stay empty; on success each row gets a first destination from Autoselect.
void CRynImportSectionPage::Import()
{
    CVrxTraceScope trace(kFileId, 8);
    StopPlay();
    // Counted before the outcome is known, so a refused import also gives GetSetup a new revision.
    ++m_revision;
    // The layout settings are made once and kept for later imports; only the first call asks the
    // sheet for the settings class.
    if (!m_layout)
        m_layout = RynMakeSongSettings(reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0)));
    // The destinations are the tracks of the product's fixed layout: settings without one are a fault.
    if (m_layout && !m_layout->HasTrackLayout())
        AssertFail(291);
    m_layoutTracks = m_layout ? RynLayoutTracks(*m_layout) : std::vector<RynLayoutTrack>();
    for (int list = 0; list < 3; ++list) {
        // Each list starts with value 0 and the "(none)" text. Values and texts are parallel, so
        // an entry has to be added to both.
        m_values[list] = {0};
        m_texts[list] = {KepLoadString(kNoneText)};
    }
    for (const RynLayoutTrack& track : m_layoutTracks) {
        // A melody may also go to a Rhythm track: its chords and rhythm are extracted.
        const int32_t kind = RynTrackKind(uint16_t(track.key));
        // Kinds 2 and 4 go to list 0, kind 5 to list 1 and kind 6 to list 2. Any other kind gives
        // -1 and is no destination. The track id is the low 16 bits of the key.
        const int list = kind == kRhythmKind || kind == kMelodyKind ? 0 : kind == 5 ? 1 : kind == 6 ? 2 : -1;
        if (list < 0)
            continue;
        m_values[list].push_back(int32_t(track.key));
        m_texts[list].push_back(track.name);
    }
    // The grid was given a raw pointer to the old section, so it has to let go before the next
    // statement destroys that section.
    if (m_grid != nullptr)
        m_grid->ClearSection();
    m_section = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    m_rows.clear();
    m_error.clear();
    m_ignored = 0;
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    if (progress != nullptr) {
        progress->setRange(0, 100);
        progress->setValue(0);
        progress->show();
    }
    CRynMidiImporter importer;
    importer.SetSources(m_sources, m_division, m_endTick);
    importer.SetProgress([progress](int position) {
        if (progress != nullptr)
            progress->setValue(position);
    });
    // A result of zero or more is the number of ignored items shown in the status field; a
    // negative one means the import was refused.
    m_ignored = importer.ImportIntoSection(*m_section, m_comments, m_copyright, m_options, m_error);
    // Ended before the refusal is tested, so the early return cannot leave the wait cursor on.
    if (host != nullptr)
        host->EndWaitCursor();
    // m_error is what marks a failed import for the rest of the page, because m_section exists
    // either way. The fallback text therefore has to be non-empty, and the count goes back to 0 so
    // that no negative number is shown.
    if (m_ignored < 0) {
        m_ignored = 0;
        if (m_error.empty())
            m_error = "The chosen tracks cannot become a song.";
        return;
    }
    // Only tracks of kinds 4 to 6 get a row, in section order. A row's index can therefore differ
    // from its track number, and the track id links the two.
    for (int t = 0; t < m_section->GetTrackCount(); ++t) {
        const uint16_t id = m_section->GetTrackId(t);
        const int32_t kind = RynTrackKind(id);
        if (kind >= kMelodyKind && kind <= 6)
            m_rows.push_back({id, 0});
    }
    Autoselect();
}

void CRynImportSectionPage::SetImportOptions(const MidiImportOptions& options)
{
    CVrxTraceScope trace(kFileId, 9);
    // These options last until the sheet reports a new source revision, when Rebuild sets them
    // back to the defaults.
    m_options = options;
    Schedule();
}

// Runs the whole import again with logging on, into a scratch section. Credits, error and options
// go to local copies, so the section and choices on the page do not change.
std::string CRynImportSectionPage::GetImportLog()
{
    CVrxTraceScope trace(kFileId, 10);
    CRynSection scratch(m_refex.get(), m_undo.get());
    CRynMidiImporter importer;
    importer.SetSources(m_sources, m_division, m_endTick);
    importer.SetLogging(true, uint16_t(RynHostGeneralItem(kItemNoteNames, 4256)), RynHostGeneralItem(kItemOctave, 0) != 0,
                        &InstrumentNames());
    std::string text, copyright, error;
    MidiImportOptions options = m_options;
    importer.ImportIntoSection(scratch, text, copyright, options, error);
    // The log is copied out before ClearLogging, since the pointer leads into the importer's own
    // data. No log gives an empty string.
    const std::string log = importer.GetLog() != nullptr ? *importer.GetLog() : std::string();
    importer.ClearLogging();
    return log;
}

// Replaces every row's destination, including those the user picked by hand.
void CRynImportSectionPage::Autoselect()
{
    CVrxTraceScope trace(kFileId, 11);
    if (!m_section)
        return;
    // Layout tracks of kinds 2, 4, 5 and 6 are offered, the same kinds Import puts in the lists,
    // so a suggested key can be found in one of them.
    std::vector<RynImportDestination> destinations;
    for (const RynLayoutTrack& track : m_layoutTracks) {
        const int32_t kind = RynTrackKind(uint16_t(track.key));
        if (kind == kRhythmKind || (kind >= kMelodyKind && kind <= 6))
            destinations.push_back({track.key, track.middlePitch});
    }
    const std::vector<uint32_t> values = RynAutoselectDestinations(*m_section, destinations);
    for (Row& row : m_rows) {
        // The answers are indexed by section track, not by row. With section tracks of kinds 2, 4
        // and 5, row 0 belongs to track 1 and takes values[1]. A track that is not found, or has
        // no answer, gets 0, which is "(none)".
        const int track = m_section->FindTrack(row.source);
        row.destination = track != KEP_NONE && size_t(track) < values.size() ? values[size_t(track)] : 0;
    }
    ++m_revision;
}

void CRynImportSectionPage::ShowRows()
{
    CVrxTraceScope trace(kFileId, 12);
    if (m_destinations != nullptr) {
        // Refilling the table would lose the selected row, so its index is kept and selected again
        // if that many rows still exist.
        const int current = m_destinations->GetCurrentRow();
        m_destinations->BeginEdit(KEP_NONE);
        m_destinations->RemoveAllRows();
        for (const Row& row : m_rows) {
            const int list = ListOf(row.source);
            CKepPropRow definition;
            // The row carries the source track's id, which lets OnCommand find the matching track
            // when the selection moves.
            definition.id = row.source;
            definition.type = KEP_ROW_LIST;
            // Owner drawing brings WM_DRAWITEM to WindowProc, where DrawDestination paints the
            // entry in its track's colours.
            definition.flags = KEP_ROWF_OWNERDRAW;
            // The row points at the page's own lists. Schedule removes the rows before Import
            // refills those lists.
            definition.values = &m_values[list];
            definition.texts = &m_texts[list];
            m_destinations->AddRow(definition, int32_t(row.destination), false);
        }
        if (current != KEP_NONE && current < m_destinations->GetRowCount())
            m_destinations->SelectRow(current);
    }
    if (m_section)
        RynSetWidgetText(GetDlgItem(kInfo), m_error.empty()
                ? RynCountText(m_section->GetBarCount(), "bar") + ", " + RynCountText(int(m_rows.size()), "track")
                : m_error);
    RynSetWidgetText(GetDlgItem(kComments), m_comments);
    RynSetWidgetText(GetDlgItem(kCopyright), m_copyright);
}

void CRynImportSectionPage::SetDestination(int row, uint32_t key)
{
    CVrxTraceScope trace(kFileId, 13);
    // A row out of range or an unchanged key ends here. The new key is stored before the table is
    // told, so a change notice coming back from SetValue would stop at this test too.
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].destination == key)
        return;
    m_rows[size_t(row)].destination = key;
    // The table holds signed values, so the key is cast the same way for the comparison and for
    // the call.
    if (m_destinations != nullptr && row < m_destinations->GetRowCount()
        && m_destinations->GetValue(row) != int32_t(key))
        m_destinations->SetValue(row, int32_t(key));
    ++m_revision;
    UpdateChordPage();
}

// Tells the sheet whether the chord page is needed: 1 as soon as one row goes to a Rhythm track,
// otherwise 0. It has to run after any change of destinations.
void CRynImportSectionPage::UpdateChordPage()
{
    CVrxTraceScope trace(kFileId, 14);
    bool rhythm = false;
    for (const Row& row : m_rows)
        rhythm = rhythm || RynTrackKind(uint16_t(row.destination)) == kRhythmKind;
    SendToSheet(kRynAskChordPage, rhythm ? 1 : 0);
}

int CRynImportSectionPage::GetSetup(CRynImportRequest& request) const
{
    CVrxTraceScope trace(kFileId, 15);
    // This page supplies neither settings nor options, so leftovers in the caller's request are
    // cleared.
    request.settings = nullptr;
    request.options = nullptr;
    // A borrowed pointer: the page keeps the section, and the next Import destroys it.
    request.section = m_section.get();
    request.items.clear();
    request.destinations.clear();
    // Every row, those left at "(none)" too: a track that is not imported can still guide the
    // bass of the extracted chords.
    for (const Row& row : m_rows) {
        // Items and destinations are parallel: entry n of one belongs to entry n of the other.
        request.items.push_back(row.source);
        request.destinations.push_back(row.destination);
    }
    return m_revision;
}

std::string CRynImportSectionPage::GetCreditText(int index) const
{
    CVrxTraceScope trace(kFileId, 16);
    return index == 0 ? m_comments : m_copyright;
}

bool CRynImportSectionPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 17);
    const bool answer = CKepPropertyPage::OnSetActive();
    Rebuild();
    // When Rebuild has scheduled an import there is nothing to show yet, and RunScheduled does the
    // same steps afterwards.
    if (!m_busy) {
        ShowRows();
        // A grid that already has its section is not loaded again.
        if (m_grid != nullptr && !m_grid->HasSection())
            ShowSection();
        UpdateChordPage();
    }
    UpdateWizardButtons(false);
    return answer;
}

bool CRynImportSectionPage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 18);
    if (HasWindow()) {
        // Text typed into the two fields is read back here, because GetCreditText answers from the
        // members and ShowRows fills the fields from them on return.
        m_comments = RynWidgetText(GetDlgItem(kComments));
        m_copyright = RynWidgetText(GetDlgItem(kCopyright));
    }
    return CKepPropertyPage::OnKillActive();
}

bool CRynImportSectionPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    // True when there is a usable result: no import pending, a section present and no error text.
    const bool has = !m_busy && m_section != nullptr && m_error.empty();
    // The poll timer is tested, not m_playing, so that a playback still waiting for its started
    // message also counts as running.
    const bool playing = m_pollTimer != 0;
    if (id == kDestinations && m_destinations != nullptr) {
        const int row = m_destinations->GetCurrentRow();
        if (code == KEP_GN_CHANGED && row >= 0 && row < int(m_rows.size())) {
            SetDestination(row, uint32_t(m_destinations->GetValue(row)));
        } else if (code == KEP_GN_EDITMOVED && row >= 0 && m_grid != nullptr && has) {
            // The grid's cursor goes to the chosen row's track, at the first bar in sight.
            const int track = m_section->FindTrack(uint16_t(m_destinations->GetRowId(row)));
            const int bar = m_grid->GetFirstVisibleBar();
            if (track != KEP_NONE && bar != KEP_NONE)
                m_grid->SetCursorCell(m_section->CellAtBar(track, bar, false), false, false);
        } else if (code == KEP_GN_TABOUT) {
            // Tab leaves the table for Autoselect, Shift+Tab for Move Down, so the keyboard can
            // pass through it in both directions.
            const bool back = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
            m_destinations->BeginEdit(KEP_NONE);
            if (QWidget* next = GetDlgItem(back ? kMoveDown : kAutoselect))
                next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        }
        return true;
    }
    // A click on a cell, or Enter, auditions it.
    if (id == kGrid && (code == RYN_SCN_PLAYCELL || code == RYN_SCN_ENTER)) {
        // A cell is not auditioned while a playback is running, but the notice still counts as
        // handled.
        if (has && !playing)
            AuditionCursor(code == RYN_SCN_ENTER);
        return true;
    }
    switch (id) {
    case kAutoselect:
        if (has && !playing) {
            Autoselect();
            ShowRows();
            UpdateChordPage();
        }
        return true;
    case kMoveUp:
    case kMoveDown:
        if (has && !playing) {
            if (!MoveTrack(id == kMoveDown))
                QApplication::beep();
            ++m_revision;
        }
        return true;
    case kPlayAll:
    case kPlaySolo:
        // No test for a running playback here: Play uses the second press of the button to stop.
        if (has)
            Play(id == kPlaySolo);
        return true;
    case kStop:
        StopPlay(true);
        return true;
    case kGoToStart:
        // The cursor may stand on no track, so its track is checked before being used. The cursor
        // then keeps its track and moves to bar 0.
        if (m_grid != nullptr && has && !playing && m_grid->GetCursor().track >= 0
            && m_grid->GetCursor().track < m_section->GetTrackCount()) {
            const RynCell cell = m_grid->GetCursor();
            m_grid->SetCursorCell(m_section->CellAtBar(cell.track, 0, false), false, false);
        }
        return true;
    case kLog:
        if (has && !playing)
            ShowLog();
        return true;
    case kOptions:
        if (has && !playing)
            EditOptions();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

bool CRynImportSectionPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 20);
    CKepPropertyPage::OnInitDialog();
    m_grid = new CRynSectionCtrl(this);
    m_grid->CreateFromItem(0, this, kGrid);
    // One line of bars, so that each track has one row for its destination beside it.
    m_grid->Refresh(true, false, 0, 0);
    m_destinations = new CKepPropGridCtrl;
    // If the table cannot be created, the pointer goes back to null and the page works without it,
    // which is why every use tests it.
    if (m_destinations->CreateFromItem(this, kDestinations)) {
        m_destinations->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), false,
                                  KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW),
                                  KepGetSysColor(COLOR_HIGHLIGHTTEXT), KepGetSysColor(COLOR_BTNSHADOW), false, true,
                                  KepGetSysColor(COLOR_BTNFACE), KepGetSysColor(COLOR_WINDOW));
        m_destinations->Reset(0, 10, 1);
        m_destinations->hide();
    } else {
        delete m_destinations;
        m_destinations = nullptr;
    }
    // The status control serves only to mark a place. Its rectangle is kept, the widget goes, and
    // paintEvent draws the field there.
    if (QWidget* status = GetDlgItem(kStatus)) {
        m_statusRect = status->geometry();
        delete status;
    }
    RynPageButtons::Setup(*this, {kGoToStart, kPlayAll, kPlaySolo, kStop, kOptions, kMoveUp, kMoveDown, kAutoselect},
                          {9499, 9486, 9526, 9488, 9532, 5417, 5413, 9693}, {kPlayAll, kPlaySolo});
    // The grid takes the room a larger window gives; the destinations stay beside its rows.
    const QRect destinations = m_destinations != nullptr ? m_destinations->geometry() : QRect();
    // The follow-up needs the rectangles as first laid out. m_statusRect is overwritten on each
    // resize, so a copy is captured instead of the member.
    const QRect status = m_statusRect;
    m_anchors.SetFollowUp([this, destinations, status] {
        if (!status.isEmpty())
            m_statusRect = m_anchors.Place(status, "RB");
        if (m_destinations == nullptr)
            return;
        const QRect now = m_anchors.Place(destinations, "TRB");
        // Only the left edge and width come from the anchors. Top and height depend on the grid's
        // rows, and PlaceDestinations sets them next.
        m_destinations->setGeometry(now.left(), m_destinations->y(), now.width(), m_destinations->height());
        PlaceDestinations();
    });
    m_anchors.Record(*this, {{kAutoselect, "TR"}, {kGrid, "LTRB"}, {kProgress, "LRB"}, {kInfo, "LRB"},
                             {kCommentsLabel, "LB"}, {kComments, "LRB"}, {kCopyrightLabel, "LB"}, {kCopyright, "LRB"}});
    return true;
}

void CRynImportSectionPage::ShowSection()
{
    CVrxTraceScope trace(kFileId, 21);
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    const bool has = !m_busy && m_section != nullptr && m_error.empty();
    // Shown while the import runs; a refused import says why in the line below instead.
    if (progress != nullptr)
        progress->setVisible(!has && m_error.empty());
    if (m_grid != nullptr) {
        if (has) {
            // The grid takes one colour and one shade for each track; here all tracks share the
            // same pair.
            const std::vector<uint16_t> colours(size_t(m_section->GetTrackCount()), kSourceColour);
            const std::vector<uint16_t> shades(size_t(m_section->GetTrackCount()), kSourceShade);
            m_grid->SetSection(m_section.get(), colours, shades, false, kLineQuarters, kLineHeight, true);
        } else {
            m_grid->ClearSection();
        }
    }
    if (m_destinations != nullptr) {
        m_destinations->setVisible(has);
        if (has)
            PlaceDestinations();
    }
    UpdateControls();
    update();
}

// Lines the table up with the grid so that each destination stands beside its track. It has to run
// again whenever the grid's size or the number of tracks changes.
void CRynImportSectionPage::PlaceDestinations()
{
    CVrxTraceScope trace(kFileId, 22);
    if (m_grid == nullptr || m_destinations == nullptr || !m_section)
        return;
    // From the grid's size and the track count, not from what the grid has laid out or
    // painted so far: the page may not have been shown yet.
    const int extent = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const RynImportGridRows rows = RynSingleLineGridRows(m_grid->width() - extent, m_grid->height() - extent,
                                                         m_section->GetTrackCount(), kLineQuarters, kLineHeight);
    // A row of one pixel or less would give the table a fixed row height of zero or below, so the
    // table stays where it is.
    if (rows.height <= 1)
        return;
    const QRect frame = m_destinations->geometry();
    // rows.top counts from the grid's own top edge, so the grid's position is added. With 3 tracks
    // and rows of 20 pixels the table is 60 high, and each of its rows gets a fixed height of 19.
    m_destinations->setGeometry(frame.left(), m_grid->geometry().top() + rows.top, frame.width(),
                                m_section->GetTrackCount() * rows.height);
    m_destinations->SetFixedRowHeight(rows.height - 1);
}

void CRynImportSectionPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 23);
    if (!HasWindow())
        return;
    // An import without tracks still shows: its options and log stay at hand.
    const bool has = !m_busy && m_section != nullptr && m_error.empty();
    const bool playing = m_pollTimer != 0;
    // During a solo playback, for example, Play Solo is on and pressed, Stop is on, and Play All
    // and the editing buttons are off. When idle everything but Stop is on.
    const auto set = [this](int id, bool enabled, bool pressed) { RynPageButtons::Set(GetDlgItem(id), enabled, pressed); };
    set(kGoToStart, has && !playing, false);
    set(kPlayAll, has && !(playing && m_solo), has && playing && !m_solo);
    set(kPlaySolo, has && !(playing && !m_solo), has && playing && m_solo);
    set(kStop, has && playing, false);
    for (const int id : {kLog, kOptions, kMoveUp, kMoveDown, kAutoselect})
        set(id, has && !playing, false);
    if (m_destinations != nullptr)
        m_destinations->setEnabled(has && !playing);
}

// Starts a playback, or stops the running one. The caller has to make sure there is a section, as
// OnCommand does.
void CRynImportSectionPage::Play(bool solo)
{
    CVrxTraceScope trace(kFileId, 24);
    if (m_pollTimer != 0) {
        // The running button stops its playback; the other one is off meanwhile.
        StopPlay(true);
        return;
    }
    // Nothing to compile: the page stays idle.
    if (m_section->GetTrackCount() == 0)
        return;
    // The list stays empty for Play All; a solo puts just the cursor's track in it.
    std::vector<uint16_t> tracks;
    const RynCell cell = m_grid != nullptr ? m_grid->GetCursor() : RynCell();
    if (solo) {
        // A solo needs the cursor on an existing track; without one nothing starts.
        if (cell.track < 0 || cell.track >= m_section->GetTrackCount())
            return;
        tracks.push_back(m_section->GetTrackId(cell.track));
    }
    // Playback begins at the cursor's bar, or at bar 0 when the cursor has none. The state below
    // changes only once the player has accepted the section.
    if (!m_player.Play(*m_section, tracks, cell.bar < 0 ? 0 : cell.bar))
        return;
    m_solo = solo;
    m_polls = 0;
    // This timer marks the page as playing and watches the player every 100 ms; m_polls counts its
    // ticks.
    m_pollTimer = startTimer(100);
    UpdateControls();
}

void CRynImportSectionPage::AuditionCursor(bool force)
{
    CVrxTraceScope trace(kFileId, 42);
    if (m_grid == nullptr || !m_section)
        return;
    const RynCell cell = m_grid->GetCursor();
    // Enter passes force as true, a click as false.
    m_player.AuditionCursor(*m_section, cell.track, cell.segment, cell.bar, force);
}

void CRynImportSectionPage::OnStreamStarted()
{
    CVrxTraceScope trace(kFileId, 25);
    // A started message that arrives after the playback was stopped is ignored, or the page would
    // show a playback that is over.
    if (m_pollTimer == 0)
        return;
    m_playing = true;
    const RynCell cell = m_grid != nullptr ? m_grid->GetCursor() : RynCell();
    // The last argument is 0 for all tracks. For a solo, bit 0x100 is set with the track number
    // below it, so track 3 gives 0x103 and track 0 gives 0x100, which stays distinct from 0.
    if (m_grid != nullptr)
        m_grid->Refresh(true, false, 1, uint16_t(m_solo ? 0x100 | cell.track : 0));
    UpdateControls();
}

void CRynImportSectionPage::OnStreamPosition(int64_t packed)
{
    CVrxTraceScope trace(kFileId, 26);
    // Positions count only between the started and the stopped message.
    if (!m_playing || m_grid == nullptr || !m_section)
        return;
    m_player.MoveMarker(*m_grid, *m_section, packed);
}

void CRynImportSectionPage::OnStreamStopped(bool cancelled)
{
    CVrxTraceScope trace(kFileId, 27);
    // Kept before the flag is cleared, because the grid is refreshed only if the playback had
    // really started.
    const bool wasPlaying = m_playing;
    m_playing = false;
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
    }
    m_solo = false;
    // A stopped playback leaves the cursor where the marker stood.
    if (wasPlaying && m_grid != nullptr)
        m_grid->Refresh(true, false, cancelled ? 2 : 0, 0);
    UpdateControls();
}

// Can be called with nothing playing. It clears the playback state itself without waiting for the
// stopped message, so callers may replace the section straight afterwards.
void CRynImportSectionPage::StopPlay(bool atMarker)
{
    CVrxTraceScope trace(kFileId, 28);
    // If the stopped message arrives during this call, OnStreamStopped clears the timer and flags
    // and the tests below find nothing left to do. If it arrives later, it finds them already
    // cleared.
    m_player.Stop();
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
    }
    // A stopped playback is a cancelled stream: the cursor goes where the marker stood, as the
    // stopped message would have it. Leaving the page or importing again only ends the play.
    if (m_playing && m_grid != nullptr)
        m_grid->Refresh(true, false, atMarker ? 2 : 0, 0);
    m_playing = false;
    m_solo = false;
    UpdateControls();
}

LRESULT CRynImportSectionPage::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 29);
    // Only the destination table's entries are drawn here; 1 reports the message as handled.
    if (message == WM_DRAWITEM && int(wParam) == kDestinations) {
        if (const auto* item = reinterpret_cast<const KepDrawItemStruct*>(lParam); item != nullptr && item->dc != nullptr)
            DrawDestination(*item);
        return 1;
    }
    return CKepPropertyPage::WindowProc(message, wParam, lParam);
}

// A destination in its track's colours and bold, "(none)" plain in the window's colours.
void CRynImportSectionPage::DrawDestination(const KepDrawItemStruct& item) const
{
    CVrxTraceScope trace(kFileId, 30);
    // The item's data is the destination key. Key 0 matches no track, so that entry keeps the
    // "(none)" text and the window's colours.
    const auto key = uint32_t(item.itemData);
    const RynLayoutTrack* found = nullptr;
    for (const RynLayoutTrack& track : m_layoutTracks)
        if (key != 0 && track.key == key)
            found = &track;
    KepColor ink = KepGetSysColor(COLOR_WINDOWTEXT);
    KepColor back = KepGetSysColor(COLOR_WINDOW);
    std::string text = KepLoadString(kNoneText);
    const int height = item.rcItem.bottom - item.rcItem.top;
    KepLogFont font = KepLogFontOf(VrxGetAppFont(false, found != nullptr));
    if (found != nullptr) {
        text = found->name;
        if (m_layout) {
            const auto trackId = uint16_t(key & 0xFFFF);
            ink = RynElementKepColor(m_layout->GetPartColourId(trackId), Qt::black);
            back = RynElementKepColor(m_layout->GetPartShadeId(trackId), Qt::white);
        }
    }
    // The font takes 80 percent of the row's height: a row of 20 pixels gives a height of 16.
    font.height = MulDiv(height, 80, 100);
    RynDrawPartListEntry(item, text, font, ink, back);
}

// Escape while a playback runs stops it, as Stop does; only the next Escape is the wizard's.
void CRynImportSectionPage::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 43);
    // The poll timer is tested so that Escape also cancels a playback that has not yet reported
    // its start. Escape with a modifier key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_pollTimer != 0) {
        StopPlay(true);
        event->accept();
        return;
    }
    CKepPropertyPage::keyPressEvent(event);
}

void CRynImportSectionPage::timerEvent(QTimerEvent* event)
{
    CVrxTraceScope trace(kFileId, 31);
    // Two timers share this handler, and Qt's ids for running timers are never 0, so a timer that
    // is off matches no event.
    if (event->timerId() == m_importTimer) {
        RunScheduled();
        return;
    }
    if (event->timerId() != m_pollTimer) {
        CKepPropertyPage::timerEvent(event);
        return;
    }
    // The stopped message is what ends a playback; this catches a stream that ended unheard,
    // giving a queued stream a second to start.
    ++m_polls;
    // Once started, the first tick that finds the player idle ends the playback. Before that,
    // m_polls has to pass 10, so the eleventh tick, about 1.1 seconds after Play, gives up.
    if (!m_player.IsPlaying() && (m_playing || m_polls > 10))
        OnStreamStopped(false);
}

// Swaps the cursor's track with its neighbour and returns false when there is none, at either end
// or without a cursor track; the caller then beeps.
bool CRynImportSectionPage::MoveTrack(bool down)
{
    CVrxTraceScope trace(kFileId, 32);
    if (m_grid == nullptr || !m_section)
        return false;
    const RynCell cursor = m_grid->GetCursor();
    const int count = m_section->GetTrackCount();
    const int from = cursor.track;
    const int to = down ? from + 1 : from - 1;
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    // The new order is built on a copy of the parts, so the section keeps its own list until
    // ApplySongSettings takes the changed one.
    CRynSongParts parts;
    for (int i = 0; i < m_section->GetParts().GetCount(); ++i)
        parts.Add(*m_section->GetParts().GetAt(i));
    parts.Move(from, to);
    const RynSectionDescriptor descriptor = m_section->GetDescriptor();
    RynSectionSetup setup;
    // The setup points to the local parts and descriptor, so it is good only while this function
    // runs.
    setup.parts = &parts;
    setup.descriptor = &descriptor;
    // The remaining values are the section's current ones, so the order of the tracks is the only
    // difference applied.
    setup.resolution = m_section->GetTicksPerQuarter();
    setup.timingStep = m_section->GetTimingTicks();
    setup.meter = m_section->GetMeter();
    setup.key = m_section->GetKey();
    setup.tempo = m_section->GetTempo();
    setup.volume = m_section->GetVolume();
    // Reordering the tracks of a long section takes a while: the wait cursor shows meanwhile.
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    m_section->ApplySongSettings(setup);
    if (host != nullptr)
        host->EndWaitCursor();
    // The rows follow their tracks.
    std::vector<Row> rows;
    // Rows are matched by track id, so each keeps its destination. Section tracks that have no row
    // add nothing.
    for (int t = 0; t < m_section->GetTrackCount(); ++t)
        for (const Row& row : m_rows)
            if (row.source == m_section->GetTrackId(t))
                rows.push_back(row);
    m_rows = rows;
    ShowRows();
    ShowSection();
    // The cursor goes with the moved track: from track 2 downwards it ends on track 3, in the same
    // bar, or in bar 0 if it had none. It is set after ShowSection, which loads the section into
    // the grid again.
    if (m_grid != nullptr)
        m_grid->SetCursorCell(m_section->CellAtBar(to, std::max(0, cursor.bar), false), false, false);
    return true;
}

void CRynImportSectionPage::ShowLog()
{
    CVrxTraceScope trace(kFileId, 33);
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    // This is a complete second import, hence the wait cursor around it.
    const std::string log = GetImportLog();
    if (host != nullptr)
        host->EndWaitCursor();
    // The sheet answers with a pointer to its source name; a null pointer leaves the heading
    // blank.
    const auto* heading = reinterpret_cast<const std::string*>(SendToSheet(kRynAskSourceName, 0));
    CKepTextLogDlg dialog(GetSheet() != nullptr ? static_cast<QWidget*>(GetSheet()) : this, kLogHelp);
    dialog.SetContent(KepLoadString(kMsgLogCaption).c_str(), " " + (heading != nullptr ? *heading : std::string()), log,
                      QFontDatabase::systemFont(QFontDatabase::FixedFont), RynElementKepColor(kLogText, Qt::black),
                      RynElementKepColor(kLogBack, Qt::white), 92, 35);
    dialog.DoModal();
}

void CRynImportSectionPage::EditOptions()
{
    CVrxTraceScope trace(kFileId, 34);
    CRynImportOptionsDlg dialog(&m_options, this);
    if (dialog.DoModal() != IDOK)
        return;
    SetImportOptions(dialog.GetImportOptions());
    // The new options have only scheduled an import. The source revision is unchanged, so Rebuild
    // leaves the options alone, and since the page is busy this call mainly switches Next off
    // until the timer has run.
    OnSetActive();
}

void CRynImportSectionPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 35);
    CKepPropertyPage::paintEvent(event);
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    const CKepThemeXP theme;
    // QRect's right() and bottom() are the last pixels inside, while KepRect ends one past them.
    // Left 10 and width 5 give right() 14 and a KepRect right of 15.
    const auto rectOf = [](const QRect& r) { return KepRect {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; };
    if (m_grid != nullptr)
        theme.DrawEditFrames(dc, 0, this, {rectOf(m_grid->geometry())}, 0);
    if (m_destinations != nullptr) {
        // The table's frame, one pixel higher, with its top line painted over: the label's
        // separator stands above it.
        KepRect frame = rectOf(m_destinations->geometry());
        frame.top -= 1;
        theme.DrawEditFrames(dc, 0, this, {frame}, 0);
        dc.FillSolidRect({frame.left - 1, frame.top - 1, frame.right + 1, frame.top}, KepGetSysColor(COLOR_BTNFACE));
        const QFontMetrics small(VrxGetAppFont(false, false));
        // The separator's height is worked out upwards from the table. With the table's top at 100
        // and a font height of 13, frame.top is 99, the line is at 85 and the label's band runs
        // from 78 to 92.
        const int lineY = frame.top - 1 - small.height();
        const KepRect band {frame.left - 1, lineY - (small.height() + 1) / 2, frame.right + 1,
                            lineY - (small.height() + 1) / 2 + small.height() + 1};
        const QWidget* options = GetDlgItem(kOptions);
        // In a small window the band can reach up to the options button; the separator and label
        // are then left out instead of being drawn across it.
        if (options == nullptr || band.top > options->geometry().bottom()) {
            theme.DrawSeparator(dc, band.left, band.right, lineY);
            QPainter& painter = dc.Painter();
            painter.setFont(font());
            const QString label = Text("  " + KepLoadString(kMsgDestinations) + "  ");
            const QRect bandRect(band.left, band.top, band.right - band.left, band.bottom - band.top);
            QRect textRect = painter.fontMetrics().boundingRect(bandRect, Qt::AlignCenter, label);
            // The text's background is filled first, so the separator does not run through the
            // words.
            painter.fillRect(textRect, palette().color(QPalette::Button));
            const KepColor ink = theme.GetGroupTextColor();
            // A KepColor holds red in the low byte, then green, then blue: 0x00D54600 becomes red
            // 0, green 70, blue 213.
            painter.setPen(QColor(int(ink & 0xFF), int((ink >> 8) & 0xFF), int((ink >> 16) & 0xFF)));
            painter.drawText(bandRect, Qt::AlignCenter, label);
        }
    }
    // The rectangle is empty if the dialog had no status control, and then there is no field to
    // draw.
    if (m_statusRect.isEmpty())
        return;
    const QRect frame = m_statusRect.adjusted(-1, -1, 1, 1);
    theme.DrawPanelFrames(dc, 0, this, {rectOf(frame)}, 1, 1);
    QPainter& painter = dc.Painter();
    // The count of ignored items appears only beside a loaded section; during an import or after a
    // refusal the field stays blank.
    if (m_grid != nullptr && m_grid->HasSection()) {
        painter.setPen(RynElementColor(kTextColour, palette().color(QPalette::WindowText)));
        painter.drawText(m_statusRect, Qt::AlignCenter,
                         QString::fromStdString(Cp1252ToUtf8(VrxFormatText(KepLoadString(kIgnoredFormat), {m_ignored}))));
    }
}

LRESULT CRynImportSectionPage::OnWizardBack()
{
    CVrxTraceScope trace(kFileId, 36);
    // -1 keeps the wizard on this page, so a pending import is not left behind.
    if (m_busy)
        return -1;
    StopPlay();
    return CKepPropertyPage::OnWizardBack();
}

void CRynImportSectionPage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 37);
    StopPlay();
    // A cell still sounding from its audition stops with the wizard.
    if (CKepApp* app = KepGetApp(); app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
    CKepPropertyPage::OnCancel();
}

LRESULT CRynImportSectionPage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 38);
    if (m_busy)
        return -1;
    // A song needs at least one track to hold the music.
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const Row& row) { return row.destination != 0; })) {
        RynAsk(kMsgNoDestination, {}, kKepMbOk | kKepMbIconInformation);
        return -1;
    }
    StopPlay();
    return 0;
}
