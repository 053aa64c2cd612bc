/*
 * Extracts chords from the song being imported, shows the result in a grid and plays either the
 * source tracks or the extracted ones. Extraction is deferred: Schedule sets the busy flag and a
 * short timer, whose event leads through RunScheduled and Extract to ShowResult. The result keeps
 * the extracted tracks as its last two, which colouring, playback and the marker all rely on. A
 * nonzero m_pollTimer stands for a running playback throughout; buttons, Escape and the player's
 * listener go by it. Callers clear the display with ShowResult(false) before Schedule, so the grid
 * has let go of the old section when Extract replaces it.
 */
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynPageButtons.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/songdialogs/RynWizardFormulas.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimerEvent>

namespace {

constexpr uint16_t kFileId = 2225;
constexpr int kMsgDropped = 10373;
constexpr uint16_t kStatusColour = 101;
constexpr int kMsgLogCaption = 10469;
constexpr uint16_t kLogHelp = 4;  // the log window's help topic: the chord extraction log's
// The log names notes as the options say, in the log colours of the display settings.
constexpr int kItemNoteNames = 202;
constexpr int kItemOctave = 212;
constexpr uint16_t kLogText = 222;
constexpr uint16_t kLogBack = 223;
// Display elements of the source tracks and of the extracted ones.
constexpr uint16_t kSourceColour = 229, kSourceShade = 230, kExtractColour = 203, kExtractShade = 202;

} // namespace

CRynImportChordPage::CRynImportChordPage(int mode)
    : CKepPropertyPage(kDialogId, 0)
    , m_mode(mode)
    , m_refex(std::make_unique<CRynSectionRefex>())
    , m_undo(std::make_unique<CRynUndoManager>())
{
    CVrxTraceScope trace(kFileId, 5);
    // The formula sets must be in place before a section is built on this object. Each section
    // gets plain pointers to it and to the undo manager, so both have to outlive the sections.
    m_refex->SetFormulaSet(1, &RynWizardFormulas(true));
    m_refex->SetFormulaSet(3, &RynWizardFormulas(false));
    m_result = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    // The grid shows where the playback is; its end is told by the stopped message.
    m_player.SetListener([this](uint32_t message, int64_t second) {
        // Messages that arrive outside a playback are dropped: before Play has started the poll
        // timer, or after StopPolling has cleared it.
        if (m_grid == nullptr || m_pollTimer == 0)
            return;
        if (message == 0x140A)
            m_grid->Refresh(true, false, 1, MarkerRows());
        else if (message == 0x140B)
            m_player.MoveMarker(*m_grid, *m_result, second);
        else if (message == 0x140D)
            StopPolling(second != 0);
    });
}

CRynImportChordPage::~CRynImportChordPage()
{
    CVrxTraceScope trace(kFileId, 6);
    // The listener captures this page, so the player is stopped while the grid and the result
    // still exist.
    m_player.Stop();
}

// Hands out pointers to the page's own options and section, not copies. The section pointer is
// good only until the next extraction replaces the section. The returned count grows with each
// extraction, so a different value means a different result.
int CRynImportChordPage::GetResult(CRynImportRequest& result)
{
    CVrxTraceScope trace(kFileId, 7);
    result.settings = nullptr;
    result.options = &m_options;
    result.section = m_result.get();
    result.items.clear();
    result.destinations.clear();
    return m_changes;
}

bool CRynImportChordPage::FetchSetup()
{
    CVrxTraceScope trace(kFileId, 8);
    const int counter = int(SendToSheet(kRynAskRequest, reinterpret_cast<LPARAM>(&m_setup)));
    // The sheet's counter tells whether the request has changed. An unchanged counter keeps the
    // present result and the user's options, but only once an extraction has been made; before
    // that the setup is taken in any case. Otherwise the options start again from the defaults for
    // the new setup.
    if (counter == m_setupCounter && m_changes > 0)
        return false;
    m_setupCounter = counter;
    m_importer.Setup(&m_setup, nullptr);
    m_importer.SetLogging(false, 4256, false);
    InitChordExtractOptions(m_options, m_setup);
    return true;
}

bool CRynImportChordPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    m_grid = new CRynSectionCtrl(this);
    m_grid->CreateFromItem(0, this, kGrid);
    // One line of bars without the song's title heading, as on the step before.
    m_grid->Refresh(true, false, 0, 0);
    // The status control only supplies its position. It is deleted, and paintEvent draws the frame
    // and text in its place.
    if (QWidget* status = GetDlgItem(kStatus)) {
        m_statusRect = status->geometry();
        delete status;
    }
    RynPageButtons::Setup(*this, {kOptions, kGoToStart, kPlayChords, kPlaySources, kStop},
                          {9532, 9499, 9486, 9573, 9488}, {kPlayChords, kPlaySources});
    // The grid takes the room a larger window gives.
    const QRect status = m_statusRect;
    // The original rectangle is captured by value, so each resize places it from the initial
    // layout and not from the last placed position.
    m_anchors.SetFollowUp([this, status] {
        if (!status.isEmpty())
            m_statusRect = m_anchors.Place(status, "RB");
    });
    m_anchors.Record(*this, {{kGrid, "LTRB"}, {kProgress, "LRB"}});
    FetchSetup();
    ShowResult(false);
    Schedule();
    return true;
}

bool CRynImportChordPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 9);
    // Coming back to the page with an unchanged request keeps the extracted result; a changed one
    // clears it and extracts again.
    if (HasWindow() && FetchSetup()) {
        ShowResult(false);
        Schedule();
    }
    const bool answer = CKepPropertyPage::OnSetActive();
    UpdateControls();
    return answer;
}

// Leaves the extraction to the event loop, so that the caller can finish and the page can appear
// first. The timer is started only if none is pending, so OnInitDialog followed by OnSetActive
// still gives one extraction.
void CRynImportChordPage::Schedule()
{
    CVrxTraceScope trace(kFileId, 10);
    m_busy = true;
    if (m_timer == 0)
        m_timer = startTimer(1);
    UpdateControls();
}

void CRynImportChordPage::timerEvent(QTimerEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    if (event->timerId() == m_timer) {
        RunScheduled();
        return;
    }
    if (event->timerId() == m_pollTimer) {
        // A fallback for a playback whose stopped message does not come. Ticks without playback
        // are counted from the start of Play, and the eleventh ends the polling, which is about
        // 1.1 seconds of silence at 100 ms a tick.
        if (!m_player.IsPlaying() && ++m_polls > 10) {
            m_player.Stop();
            StopPolling(false);
        }
        return;
    }
    CKepPropertyPage::timerEvent(event);
}

void CRynImportChordPage::StopPolling(bool cancelled)
{
    CVrxTraceScope trace(kFileId, 12);
    // The timer is cleared before UpdateControls, which takes a nonzero id to mean playing. A
    // second call finds it zero and merely refreshes.
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
    }
    if (m_grid)
        m_grid->Refresh(true, false, cancelled ? 2 : 0, 0);
    UpdateControls();
}

void CRynImportChordPage::RunScheduled()
{
    CVrxTraceScope trace(kFileId, 13);
    if (!m_busy)
        return;
    // Flag and timer are cleared before the extraction starts: the timer would otherwise fire
    // repeatedly, and ShowResult enables the buttons only when the page is no longer busy.
    m_busy = false;
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
    Extract();
}

// Fills the section it is given and leaves m_result alone, so that ShowLog can run it on a scratch
// section. Mode 0 extracts chords only, any other mode the rhythm too. The returned number is what
// Extract keeps for the status text.
int CRynImportChordPage::RunExtraction(CRynSection& into)
{
    CVrxTraceScope trace(kFileId, 14);
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    const CRynSectionImporter::Progress step = [progress](int at) {
        if (progress != nullptr)
            progress->setValue(at);
    };
    const CRynFormulaSettings& chords = RynWizardFormulas(true);
    return m_mode == 0 ? m_importer.ExtractChords(into, m_options, chords, step)
                       : m_importer.ExtractChordsAndRhythm(into, m_options, chords, step);
}

void CRynImportChordPage::Extract()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDocHost* host = KepGetDocHost();
    if (host)
        host->BeginWaitCursor();
    m_result = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    m_dropped = RunExtraction(*m_result);
    // FetchSetup and GetResult both go by this count; the extra run in ShowLog does not raise it.
    ++m_changes;
    if (host)
        host->EndWaitCursor();
    ShowResult(true);
}

void CRynImportChordPage::ShowResult(bool shown)
{
    CVrxTraceScope trace(kFileId, 15);
    m_shown = shown;
    auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress));
    if (!shown) {
        m_dropped = 0;
        if (m_grid)
            m_grid->ClearSection();
        if (progress) {
            progress->setRange(0, 100);
            progress->setValue(0);
            progress->show();
        }
    } else {
        const int count = m_result->GetTrackCount();
        std::vector<uint16_t> colours, shades;
        for (int t = 0; t < count; ++t) {
            // With 5 tracks, 0 to 2 get the source colours and 3 and 4 the extracted ones. Both
            // lists run parallel to the track indices.
            const bool extracted = t >= count - 2;
            colours.push_back(extracted ? kExtractColour : kSourceColour);
            shades.push_back(extracted ? kExtractShade : kSourceShade);
        }
        if (progress)
            progress->hide();
        if (m_grid) {
            m_grid->SetSection(m_result.get(), colours, shades, false, 9, 200, true);
            m_grid->setFocus();
        }
    }
    UpdateControls();
    // The status text is painted by the page itself, so a changed count needs a repaint.
    update();
}

void CRynImportChordPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 16);
    if (!HasWindow())
        return;
    // The play button in use stays enabled and pressed, so that a second click can stop it, while
    // the other is disabled. Options and log are off during playback, which keeps a new extraction
    // from replacing the section being played.
    const bool has = m_shown && !m_busy;
    const bool playing = m_pollTimer != 0;
    const auto set = [this](int id, bool enabled, bool pressed) { RynPageButtons::Set(GetDlgItem(id), enabled, pressed); };
    set(kGoToStart, has && !playing, false);
    set(kPlayChords, has && !(playing && m_playSources), playing && !m_playSources);
    set(kPlaySources, has && !(playing && !m_playSources), playing && m_playSources);
    set(kStop, has && playing, false);
    set(kLog, has && !playing, false);
    set(kOptions, has && !playing, false);
}

bool CRynImportChordPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 17);
    // A click on a cell, or Enter, auditions it.
    if (id == kGrid && (code == RYN_SCN_PLAYCELL || code == RYN_SCN_ENTER)) {
        AuditionCursor(code == RYN_SCN_ENTER);
        return true;
    }
    switch (id) {
    case kOptions:
        EditOptions();
        return true;
    case kPlayChords:
    case kPlaySources:
        Play(id == kPlaySources);
        return true;
    case kStop:
        // Only the player is stopped here; its stopped message reaches the listener, which ends
        // the polling and updates the buttons.
        m_player.Stop();
        return true;
    case kGoToStart:
        if (m_grid && m_shown) {
            RynCell cell = m_grid->GetCursor();
            cell.bar = 0;
            // The cursor stays on its track and moves to the cell at bar 0.
            m_grid->SetCursorCell(m_result->CellAtBar(cell.track, 0, false), false, false);
        }
        return true;
    case kLog:
        ShowLog();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

void CRynImportChordPage::Play(bool sources)
{
    CVrxTraceScope trace(kFileId, 18);
    if (m_pollTimer != 0) {
        // Asking for the tracks already playing just stops them; asking for the other group stops
        // the first and goes on to start the second.
        const bool same = m_playSources == sources;
        m_player.Stop();
        if (same)
            return;
    }
    const int count = m_result->GetTrackCount();
    std::vector<uint16_t> tracks;
    // With 5 tracks, the sources are 0, 1 and 2 and the extracted tracks 3 and 4. Playback starts
    // at the cursor's bar.
    for (int t = sources ? 0 : count - 2; t < (sources ? count - 2 : count); ++t)
        tracks.push_back(m_result->GetTrackId(t));
    const int bar = m_grid != nullptr ? m_grid->GetCursor().bar : 0;
    if (!m_player.Play(*m_result, tracks, bar))
        return;
    // Set before UpdateControls, which needs it to tell which button is pressed; MarkerRows uses
    // it as well.
    m_playSources = sources;
    m_polls = 0;
    if (m_pollTimer == 0)
        m_pollTimer = startTimer(100);
    UpdateControls();
}

void CRynImportChordPage::AuditionCursor(bool force)
{
    CVrxTraceScope trace(kFileId, 25);
    if (m_grid == nullptr || !m_shown)
        return;
    const RynCell cell = m_grid->GetCursor();
    m_player.AuditionCursor(*m_result, cell.track, cell.segment, cell.bar, force);
}

// No log is kept from the normal extraction, so it is run again with logging on. The scratch
// section takes the output and the returned number is ignored, which leaves the displayed result
// and its status text as they are.
void CRynImportChordPage::ShowLog()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynSection scratch(m_refex.get(), m_undo.get());
    CKepDocHost* host = KepGetDocHost();
    if (host)
        host->BeginWaitCursor();
    // RunExtraction works on m_options. The first swap exchanges equal values; the second puts the
    // untouched copy back, dropping anything the run may have changed in the options.
    ChordExtractOptions options = m_options;
    m_importer.SetLogging(true, uint16_t(RynHostGeneralItem(kItemNoteNames, 4256)), RynHostGeneralItem(kItemOctave, 0) != 0);
    std::swap(options, m_options);
    RunExtraction(scratch);
    std::swap(options, m_options);
    // The text is copied before logging is switched off, so the dialog does not depend on the
    // importer's log.
    const std::string log = m_importer.GetLog() != nullptr ? *m_importer.GetLog() : std::string();
    m_importer.SetLogging(false, 4256, false);
    if (host)
        host->EndWaitCursor();
    // The sheet answers with the address of a string, or zero, which gives an empty heading.
    const auto* heading = reinterpret_cast<const std::string*>(SendToSheet(kRynAskSourceName, 0));
    CKepTextLogDlg dialog(this, kLogHelp);
    dialog.SetContent(KepLoadString(kMsgLogCaption).c_str(), " " + (heading ? *heading : std::string()), log,
                      QFontDatabase::systemFont(QFontDatabase::FixedFont), RynElementKepColor(kLogText, Qt::black),
                      RynElementKepColor(kLogBack, Qt::white), 92, 35);
    dialog.DoModal();
}

void CRynImportChordPage::EditOptions()
{
    CVrxTraceScope trace(kFileId, 19);
    CRynImportOptionsDlg dialog(&m_options, this);
    if (dialog.DoModal() != IDOK)
        return;
    // OK always leads to a new extraction, even with the options unchanged; leaving the dialog any
    // other way keeps the result.
    m_options = dialog.GetExtractOptions();
    ShowResult(false);
    Schedule();
}

LRESULT CRynImportChordPage::OnWizardBack()
{
    CVrxTraceScope trace(kFileId, 20);
    // While an extraction is pending, -1 keeps the wizard on this page, so it cannot be left with
    // the section still to be filled.
    if (m_busy)
        return -1;
    m_player.Stop();
    return CKepPropertyPage::OnWizardBack();
}

LRESULT CRynImportChordPage::OnWizardNext()
{
    CVrxTraceScope trace(kFileId, 21);
    if (m_busy)
        return -1;
    m_player.Stop();
    return CKepPropertyPage::OnWizardNext();
}

// The marker runs over the tracks that play: the source tracks (count in the high byte, from
// the first) or the two extracted ones, the last two.
uint16_t CRynImportChordPage::MarkerRows() const
{
    CVrxTraceScope trace(kFileId, 22);
    // With 5 tracks this is 3: the sources give 0x300, three rows from row 0, and the extracted
    // tracks 0x203, two rows from row 3. The lower limit keeps a section of fewer than two tracks
    // from giving a negative number.
    const int extracted = std::max(0, m_result->GetTrackCount() - 2);
    return uint16_t(m_playSources ? extracted << 8 : 0x200 | extracted);
}

void CRynImportChordPage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 23);
    m_player.Stop();
    // A cell still sounding from its audition stops with the wizard.
    if (CKepApp* app = KepGetApp(); app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
    CKepPropertyPage::OnCancel();
}

// Escape while a playback runs stops it, as Stop does; only the next Escape is the wizard's.
void CRynImportChordPage::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 4);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_pollTimer != 0) {
        // StopPolling below clears the poll timer, so the listener drops a stopped message that
        // arrives later, and the next Escape fails the test above and goes to the base class.
        m_player.Stop();
        // Stopped at once for the keys, so that the next Escape is the wizard's however soon it comes.
        StopPolling(true);
        event->accept();
        return;
    }
    CKepPropertyPage::keyPressEvent(event);
}

void CRynImportChordPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 24);
    CKepPropertyPage::paintEvent(event);
    if (m_statusRect.isEmpty())
        return;
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    const CKepThemeXP theme;
    if (m_grid != nullptr) {
        const QRect grid = m_grid->geometry();
        // QRect's right and bottom are the last pixels inside, so 1 is added to get the exclusive
        // edges KepRect takes here.
        theme.DrawEditFrames(dc, 0, this, {KepRect {grid.left(), grid.top(), grid.right() + 1, grid.bottom() + 1}}, 0);
    }
    // The frame lies one pixel outside the text area: a status rectangle from 10 to 109 is framed
    // from 9 to the exclusive edge 111.
    const QRect status = m_statusRect.adjusted(-1, -1, 1, 1);
    theme.DrawPanelFrames(dc, 0, this, {KepRect {status.left(), status.top(), status.right() + 1, status.bottom() + 1}}, 1,
                          1);
    // Until a result is shown the panel keeps its frame but stays empty, as the count would not
    // yet mean anything.
    if (!m_shown)
        return;
    QPainter& painter = dc.Painter();
    painter.setPen(RynElementColor(kStatusColour, palette().color(QPalette::WindowText)));
    const std::string text = VrxFormatText(KepLoadString(kMsgDropped), {m_dropped});
    painter.drawText(m_statusRect, Qt::AlignCenter, QString::fromStdString(text));
}
