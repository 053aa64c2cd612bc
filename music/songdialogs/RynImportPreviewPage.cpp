/*
 * Builds a song section from what the earlier wizard pages chose, shows it in a grid and lets it
 * be played before the wizard finishes. OnSetActive calls Rebuild, which compares the sheet's
 * revisions with the last ones and starts a timer; RunScheduled then runs Build and Show. m_busy
 * marks a rebuild still waiting, m_built a section ready for use, and a non-zero m_pollTimer a
 * playback under way. The player reports back through OnStreamMessage, and playbacks end in
 * EndPlay, which may be called repeatedly.
 */
#include "music/songdialogs/RynImportPreviewPage.h"
#include "music/songdialogs/RynPageButtons.h"

#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/basics/MusicTime.h"
#include "music/songdialogs/RynWizardFormulas.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/RynImportRequest.h"
#include "music/exchange/RynSectionImporter.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongSettingsOf.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2126;
}  // namespace

CRynImportPreviewPage::CRynImportPreviewPage(int mode)
    : CKepPropertyPage(kDialogId, 0)
    , m_mode(mode)
    , m_refex(std::make_unique<CRynSectionRefex>())
    , m_undo(std::make_unique<CRynUndoManager>())
{
    CVrxTraceScope trace(kFileId, 1);
    // Build hands m_refex and m_undo to each new section as plain pointers; the page owns both and
    // keeps the same two through all rebuilds.
    m_refex->SetFormulaSet(1, &RynWizardFormulas(true));
    m_refex->SetFormulaSet(3, &RynWizardFormulas(false));
    m_player.SetListener([this](uint32_t message, int64_t second) { OnStreamMessage(message, second); });
}

// The player's listener captures this page, so playback is stopped before the members go.
CRynImportPreviewPage::~CRynImportPreviewPage()
{
    CVrxTraceScope trace(kFileId, 2);
    m_player.Stop();
}

// While the window exists the box is the source, since the user may have edited it. Without one,
// m_title answers, which OnWizardFinish has brought up to date.
std::string CRynImportPreviewPage::GetSongTitle() const
{
    CVrxTraceScope trace(kFileId, 3);
    if (HasWindow())
        return RynWidgetText(GetDlgItem(kTitle)).substr(0, kTitleLimit);
    return m_title;
}

bool CRynImportPreviewPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertyPage::OnInitDialog();
    m_grid = new CRynSectionCtrl(this);
    m_grid->CreateFromItem(0, this, kTracks);
    if (auto* title = qobject_cast<QLineEdit*>(GetDlgItem(kTitle))) {
        title->setFont(VrxGetAppFont(true, false));
        title->setMaxLength(int(kTitleLimit));
    }
    RynPageButtons::Setup(*this, {kGoToStart, kPlayAll, kPlaySolo, kStop}, {9499, 9486, 9526, 9488},
                          {kPlayAll, kPlaySolo});
    // The grid takes the room a larger window gives.
    m_anchors.Record(*this, {{kTitle, "LTR"}, {kTracks, "LTRB"}, {kGoToStart, "LB"}, {kPlayAll, "LB"},
                             {kPlaySolo, "LB"}, {kStop, "LB"}, {kSummary, "LRB"}});
    // The keys go to the grid from the start, while the first rebuild still waits.
    if (m_grid->parent() == this)
        m_grid->setFocus();
    return true;
}

// True when the earlier pages changed: the preview is cleared and its rebuild scheduled.
bool CRynImportPreviewPage::Rebuild()
{
    CVrxTraceScope trace(kFileId, 5);
    CRynImportRequest request;
    // The sheet fills the request through the pointer and answers with its revision number.
    const int revision = int(SendToSheet(kRynAskRequest, reinterpret_cast<LPARAM>(&request)));
    CRynImportRequest chordRequest;
    const int chordRevision = int(SendToSheet(kRynAskChordRequest, reinterpret_cast<LPARAM>(&chordRequest)));
    // Equal revisions count only when a preview exists or is already waiting. After a build that
    // gave nothing both flags are false, so the next activation tries again even with the same
    // numbers.
    if ((m_built || m_busy) && revision == m_revision && chordRevision == m_chordRevision)
        return false;
    m_revision = revision;
    m_chordRevision = chordRevision;
    m_request = request;
    m_chordRequest = chordRequest;
    m_built = false;
    m_busy = true;
    // The page shows first; the rebuild runs on the timer.
    if (m_buildTimer == 0)
        m_buildTimer = startTimer(1);
    return true;
}

void CRynImportPreviewPage::RunScheduled()
{
    CVrxTraceScope trace(kFileId, 17);
    // Qt timers repeat, so this one is killed at its first tick. m_busy then lets a call with
    // nothing waiting return without effect.
    if (m_buildTimer != 0) {
        killTimer(m_buildTimer);
        m_buildTimer = 0;
    }
    if (!m_busy)
        return;
    // Cleared before Show, which otherwise would leave the summary blank instead of reporting that
    // there is nothing to import.
    m_busy = false;
    Build();
    Show();
    // The wizard buttons belong to the whole sheet, so they are set only while this page is the
    // active one.
    if (GetSheet() != nullptr && GetSheet()->GetActivePage() == this)
        KepSendMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | (m_built ? PSWIZB_FINISH : PSWIZB_DISABLEDFINISH));
}

void CRynImportPreviewPage::Build()
{
    CVrxTraceScope trace(kFileId, 18);
    // The settings are made once and reused by later rebuilds.
    if (!m_settings)
        m_settings = RynMakeSongSettings(reinterpret_cast<const KepSettingsClass*>(SendToSheet(kRynAskSettingsClass, 0)));
    m_built = false;
    // Leaves before the wait cursor begins, so that its begin and end calls stay paired. m_built
    // is still false, which tells Show that there is no preview.
    if (!m_settings || m_request.section == nullptr || m_request.items.empty())
        return;
    CKepDocHost* host = KepGetDocHost();
    if (host != nullptr)
        host->BeginWaitCursor();
    const auto* source = reinterpret_cast<const std::string*>(SendToSheet(kRynAskSourceName, 0));
    // The file's own title when it carries one, else its name.
    const auto* fileTitle = m_mode == 0 ? reinterpret_cast<const std::string*>(SendToSheet(kRynAskFileTitle, 0))
                                        : nullptr;
    // Without a title in the file, a source such as "songs/Blue.mid" gives "Blue". Modes other
    // than 0 do not ask for a file title and use the name.
    m_title = fileTitle != nullptr && !fileTitle->empty()
            ? fileTitle->substr(0, kTitleLimit)
            : VrxPathWithoutExtension(VrxPathFileName(source != nullptr ? *source : std::string()));
    // This destroys the previous section, to which the grid was given a plain pointer. OnSetActive
    // therefore calls Show right after Rebuild: m_built is false by then, and the grid lets go of
    // the old section before the timer gets here.
    m_section = std::make_unique<CRynSection>(m_refex.get(), m_undo.get());
    CRynSectionImporter importer;
    // A chord revision of 0 means there is no chord request, and the importer gets a null pointer
    // instead of an empty request.
    importer.Setup(&m_request, m_chordRevision != 0 ? &m_chordRequest : nullptr);
    importer.SetLogging(false, 4256, false);
    if (m_mode == 0)
        importer.BuildImport(*m_section, *m_settings);
    else
        importer.BuildExchange(*m_section, *m_settings, RynWizardFormulas(true));
    m_built = true;
    if (host != nullptr)
        host->EndWaitCursor();
}

void CRynImportPreviewPage::Show()
{
    // Three states are shown: a finished preview, an empty page while m_busy is set, and "Nothing
    // to import." when a build gave nothing. m_built also guarantees that m_settings and m_section
    // exist.
    CVrxTraceScope trace(kFileId, 6);
    if (m_grid != nullptr) {
        if (m_built) {
            std::vector<uint16_t> colours;
            std::vector<uint16_t> shades;
            m_settings->ListPartDisplayIds(colours, shades);
            // One line of bars without a title heading: the title is the page's own box.
            m_grid->Refresh(true, false, 0, 0);
            m_grid->SetSection(m_section.get(), colours, shades, false, 9, 200, true);
        } else {
            m_grid->ClearSection();
        }
    }
    auto* title = qobject_cast<QLineEdit*>(GetDlgItem(kTitle));
    RynSetWidgetText(title, m_built ? m_title : std::string());
    // The tempo is held in tenths and the division drops the remainder: 1200 and 1205 both read
    // 120.
    RynSetWidgetText(GetDlgItem(kSummary), m_built
            ? RynCountText(m_section->GetBarCount(), "bar") + " of " + FormatTimeSig(m_section->GetMeter())
                + ", tempo " + std::to_string(m_section->GetTempo() / 10)
            : std::string(m_busy ? "" : "Nothing to import."));
    UpdateButtons();
    if (m_grid != nullptr && m_built)
        m_grid->setFocus();
}

void CRynImportPreviewPage::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 7);
    if (!HasWindow())
        return;
    const bool has = m_built;
    // The poll timer is tested and not m_playing, which waits for the start message; the buttons
    // thus change as soon as Play succeeds. The button of the running playback stays enabled and
    // pressed, because pressing it again stops the playback, while the other play button is
    // locked.
    const bool playing = m_pollTimer != 0;
    const auto set = [this](int id, bool enabled, bool pressed) { RynPageButtons::Set(GetDlgItem(id), enabled, pressed); };
    set(kGoToStart, has && !playing, false);
    set(kTitle, has && !playing && m_mode == 0, false);
    set(kPlayAll, has && !(playing && m_solo), playing && !m_solo);
    set(kPlaySolo, has && !(playing && !m_solo), playing && m_solo);
    set(kStop, has && playing, false);
}

// Needs a built section, which OnCommand checks first. While a playback runs, either play button
// only stops it; the stopped message or the poll then resets the state.
void CRynImportPreviewPage::Play(bool solo)
{
    CVrxTraceScope trace(kFileId, 8);
    if (m_pollTimer != 0) {
        m_player.Stop();
        return;
    }
    // The list stays empty when everything is to be played and holds only the cursor's track for a
    // solo.
    std::vector<uint16_t> tracks;
    if (solo && m_grid != nullptr)
        tracks.push_back(m_grid->GetCursorTrack());
    const int bar = m_grid != nullptr ? m_grid->GetCursor().bar : 0;
    if (!m_player.Play(*m_section, tracks, bar, m_settings.get()))
        return;
    // Set only after the player has started, so a failed start leaves the buttons and flags as
    // they were.
    m_solo = solo;
    m_polls = 0;
    m_pollTimer = startTimer(100);
    UpdateButtons();
}

// Enter passes force as true, a click on a cell passes false.
void CRynImportPreviewPage::PlayCell(bool force)
{
    CVrxTraceScope trace(kFileId, 21);
    if (m_grid == nullptr || !m_built)
        return;
    const RynCell cell = m_grid->GetCursor();
    m_player.AuditionCursor(*m_section, cell.track, cell.segment, cell.bar, force, m_settings.get());
}

void CRynImportPreviewPage::OnStreamMessage(uint32_t message, int64_t second)
{
    CVrxTraceScope trace(kFileId, 9);
    if (m_grid == nullptr || !m_built)
        return;
    switch (message) {
    case 0x140A:
        // A start message counts only for a playback begun by Play, which is what a running poll
        // timer shows.
        if (m_pollTimer == 0)
            return;
        m_playing = true;
        // Bit 0x100 marks a solo and the low bits carry the track, so track 3 gives 0x103. The bit
        // keeps a solo of track 0 (0x100) apart from playing everything (0). A negative cursor
        // track counts as 0.
        m_grid->Refresh(true, false, 1, uint16_t(m_solo ? 0x100 | std::max(0, m_grid->GetCursor().track) : 0));
        UpdateButtons();
        break;
    case 0x140B:
        // Marker messages before the start or after the end are ignored, so that a late one cannot
        // bring the marker back.
        if (m_playing)
            m_player.MoveMarker(*m_grid, *m_section, second);
        break;
    case 0x140D:
        // For this message a non-zero second value means that the playback was cancelled.
        EndPlay(second != 0);
        break;
    default:
        break;
    }
}

// After a cancel the cursor goes to the bar where the marker stood.
void CRynImportPreviewPage::EndPlay(bool cancelled)
{
    CVrxTraceScope trace(kFileId, 10);
    if (m_pollTimer != 0) {
        killTimer(m_pollTimer);
        m_pollTimer = 0;
    }
    // Only a playback that reached its start message has changed the grid. Since m_playing is
    // cleared below, a second call, as when the stopped message follows a direct EndPlay, leaves
    // the grid alone.
    if (m_playing && m_grid != nullptr)
        m_grid->Refresh(true, false, cancelled ? 2 : 0, 0);
    m_playing = false;
    m_solo = false;
    UpdateButtons();
}

void CRynImportPreviewPage::timerEvent(QTimerEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    if (event->timerId() == m_buildTimer) {
        RunScheduled();
        return;
    }
    if (event->timerId() != m_pollTimer) {
        CKepPropertyPage::timerEvent(event);
        return;
    }
    // The stopped message ends a playback; this catches a stream that ended unheard.
    ++m_polls;
    // Polls come every 100 ms. Before the start message an idle player is given ten of them, about
    // a second, and the eleventh gives up; once started, the first poll that finds the player idle
    // ends the playback.
    if (m_player.IsPlaying() || (!m_playing && m_polls <= 10))
        return;
    m_player.Stop();
    EndPlay(false);
}

bool CRynImportPreviewPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    // A click on a cell, or Enter, auditions it.
    if (id == kTracks && (code == RYN_SCN_PLAYCELL || code == RYN_SCN_ENTER)) {
        PlayCell(code == RYN_SCN_ENTER);
        return true;
    }
    switch (id) {
    case kPlayAll:
    case kPlaySolo:
        if (m_built)
            Play(id == kPlaySolo);
        return true;
    case kStop:
        // The state is not reset here: the stopped message does that and knows whether it was a
        // cancel.
        m_player.Stop();
        return true;
    case kGoToStart:
        if (m_built && m_grid != nullptr) {
            // Moves to the first bar but stays on the cursor's track.
            const RynCell cursor = m_grid->GetCursor();
            m_grid->SetSelection(m_section->CellAtBar(cursor.track, 0, false), RynCellRange(), false);
        }
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

bool CRynImportPreviewPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 13);
    // Coming back without a change keeps the preview and the title the user typed.
    if (Rebuild())
        Show();
    const bool answer = CKepPropertyPage::OnSetActive();
    // Posted, not sent, so that it is handled after the activation has finished and has the last
    // word on the buttons.
    if ((m_busy || !m_built) && GetSheet() != nullptr)
        KepPostMessage(GetSheet(), PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
    return answer;
}

LRESULT CRynImportPreviewPage::OnWizardBack()
{
    CVrxTraceScope trace(kFileId, 14);
    // Returning -1 keeps the wizard on this page while a rebuild is waiting.
    if (m_busy)
        return -1;
    m_player.Stop();
    // Called directly, so that the timer and flags are reset before the page is left, whenever the
    // stopped message arrives.
    EndPlay(false);
    return CKepPropertyPage::OnWizardBack();
}

bool CRynImportPreviewPage::OnWizardFinish()
{
    CVrxTraceScope trace(kFileId, 15);
    if (m_busy || !m_built)
        return false;
    m_player.Stop();
    EndPlay(false);
    // The text is saved while the box still exists, because GetSongTitle falls back on m_title
    // once the window is gone.
    m_title = GetSongTitle();
    return CKepPropertyPage::OnWizardFinish();
}

void CRynImportPreviewPage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 16);
    m_player.Stop();
    EndPlay(false);
    // A cell still sounding from its audition stops with the wizard.
    if (CKepApp* app = KepGetApp(); app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
    CKepPropertyPage::OnCancel();
}

// Escape while a playback runs stops it, as Stop does; only the next Escape is the wizard's.
void CRynImportPreviewPage::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    // The test uses the poll timer, so Escape also stops a playback that has not yet sent its
    // start message. With modifiers held, or with nothing playing, the key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_pollTimer != 0) {
        m_player.Stop();
        // Stopped at once for the keys, so that the next Escape is the wizard's however soon it comes.
        EndPlay(true);
        event->accept();
        return;
    }
    CKepPropertyPage::keyPressEvent(event);
}

void CRynImportPreviewPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 20);
    // The base class paints first, so that the frame around the grid is drawn over the page's
    // background and not covered by it.
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kTracks}, 1);
}
