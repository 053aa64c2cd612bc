/*
 * Runs the dialog that picks a style and what it is to change. The constructor unpacks the
 * request's flag word into booleans, OnInitDialog loads the controls from them, ReadControls
 * copies the controls back after a click and GetStyleFlags packs the result for the caller. Setup
 * has to run before OnInitDialog, which shows the scope it fixed. UpdateControls and Audition work
 * from the members and not from the controls, so ReadControls goes first whenever something
 * changed. A preview plays through the application's stream, and the destructor cancels it.
 */
#include "music/songdialogs/RynStyleChangeDlg.h"

#include "common/VrxFormat.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynStyle.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSongSettings.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxMessageBox.h"
#include "common/VrxTraceScope.h"


namespace {
constexpr uint16_t kFileId = 2185;
}  // namespace

namespace {
constexpr int kNoneText = 6144;
constexpr int kDetailsText = 10491;
constexpr int kDetailsTitle = 10611;
constexpr uint16_t kCreditMusicBy = 10;
constexpr uint8_t kNoStylePart = 128;
constexpr int kStyleRows = 25;

CRynStyleManager* Styles()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetStyleManager() : nullptr;
}
} // namespace

// The scope flag is held inverted: a request with kApplyToEachTrack set opens with m_all false,
// which is the single track choice.
CRynStyleChangeDlg::CRynStyleChangeDlg(const RynStyleChangeRequest& request, QWidget* parent)
    : CKepDialog(kDialogId, parent)
    , m_request(request)
    , m_styleName(request.styleName)
    , m_empty(request.emptySegments)
    , m_repeat(request.repeatSegments)
    , m_songSettings((request.styleFlags & CRynSongSettings::kUpdateSongSettings) != 0)
    , m_trackScope((request.styleFlags & CRynSongSettings::kUpdateTrackScope) != 0)
    , m_trackSetup((request.styleFlags & CRynSongSettings::kUpdateTrackSetup) != 0)
    , m_all((request.styleFlags & CRynSongSettings::kApplyToEachTrack) == 0)
{
}

// Overrides the scope taken from the request's flags. It touches no control; UpdateControls later
// sees m_preset and disables the button of the other scope.
void CRynStyleChangeDlg::Setup(bool trackOnly)
{
    CVrxTraceScope trace(kFileId, 2);
    m_preset = true;
    m_all = !trackOnly;
}

// Clears the four bits the dialog edits and sets them again from the booleans, so the other bits
// of the request come back unchanged.
uint16_t CRynStyleChangeDlg::GetStyleFlags() const
{
    CVrxTraceScope trace(kFileId, 3);
    uint16_t flags = m_request.styleFlags
        & ~uint16_t(CRynSongSettings::kApplyToEachTrack | CRynSongSettings::kUpdateSongSettings
            | CRynSongSettings::kUpdateTrackSetup | CRynSongSettings::kUpdateTrackScope);
    flags |= m_all ? 0 : CRynSongSettings::kApplyToEachTrack;
    flags |= m_songSettings ? CRynSongSettings::kUpdateSongSettings : 0;
    flags |= m_trackSetup ? CRynSongSettings::kUpdateTrackSetup : 0;
    flags |= m_trackScope ? CRynSongSettings::kUpdateTrackScope : 0;
    return flags;
}

bool CRynStyleChangeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDialog::OnInitDialog();
    const std::string trackName = m_request.part != nullptr ? m_request.part->name : std::string();
    // The item's own text is the template: its first %s becomes the track name, or nothing when
    // the request has no part. A text without %s stays as it is.
    std::string caption = GetDlgItemText(kTrackOnly);
    if (const size_t at = caption.find("%s"); at != std::string::npos)
        caption.replace(at, 2, trackName);
    SetDlgItemText(kTrackOnly, caption);
    rynpart::SetupButtons(this, m_buttons, {kTest}, {5385});
    AddToolTips({kTest});
    m_styles = new CKepDropValueCtrl(this);
    if (!m_styles->CreateFromItem(this, kStyle, false)) {
        // Without the chooser m_styles stays null, which ReadControls, UpdateControls and
        // OnCommand test for before using it.
        delete m_styles;
        m_styles = nullptr;
    } else {
        m_styles->SetVisibleRows(kStyleRows);
        std::vector<std::string> names;
        if (CRynStyleManager* manager = Styles())
            for (int i = 0; i < manager->GetStyleCount(); ++i)
                names.push_back(manager->GetStyleName(i));
        // A style the folder no longer holds is still shown, marked.
        RynFillStyleList(*m_styles, names, RynDialogText(kNoneText));
        m_styles->SetText(m_styleName);
        m_styles->setFont(VrxGetAppFont(true, false));
    }
    CheckDlgButton(kEmpty, m_empty);
    CheckDlgButton(kRepeat, m_repeat);
    CheckDlgButton(kSongSettings, m_songSettings);
    CheckDlgButton(kTrackScope, m_trackScope);
    CheckDlgButton(kTrackSetup, m_trackSetup);
    CheckDlgButton(kTrackOnly, !m_all);
    CheckDlgButton(kAllTracks, m_all);
    // The notes stand in the dark shadow colour while they apply; disabled, they are greyed as
    // any disabled text is.
    for (const int id : { kSongSettingsNote, kTrackSetupNote, kTrackScopeNote }) {
        QPalette colours = GetDlgItem(id)->palette();
        // The colour holds red in its lowest byte, then green, then blue: 0x804020 gives red 0x20,
        // green 0x40 and blue 0x80.
        const KepColor shadow = KepGetSysColor(COLOR_3DDKSHADOW);
        const QColor dark(int(shadow & 0xFF), int((shadow >> 8) & 0xFF), int((shadow >> 16) & 0xFF));
        // Just the active and inactive groups change; the disabled group keeps its grey, so
        // UpdateControls can grey a note by disabling it.
        colours.setColor(QPalette::Active, QPalette::WindowText, dark);
        colours.setColor(QPalette::Inactive, QPalette::WindowText, dark);
        GetDlgItem(id)->setPalette(colours);
    }
    // UpdateControls comes first because Audition does nothing while the Test button is disabled.
    UpdateControls();
    Audition(false);
    return true;
}

CRynStyleChangeDlg::~CRynStyleChangeDlg()
{
    CVrxTraceScope trace(kFileId, 5);
    // m_auditioning stays set after a preview has run out by itself, so the application is also
    // asked whether a stream is still active or queued.
    CRynApp* app = GetRynApp();
    // Only this program's own audition stops: another instance may be playing by now.
    if (m_auditioning && app != nullptr && (app->IsStreamActive(true) || app->HasQueuedStream()))
        app->CancelStream();
}

// Does nothing unless the Test button is enabled, an output is available and, when not forced, the
// sound settings allow it. The Test button's state thus doubles as the check that the style suits
// the chosen scope. An unknown style, or a preview that does not compile, ends quietly without
// sound.
void CRynStyleChangeDlg::Audition(bool forced)
{
    CVrxTraceScope trace(kFileId, 6);
    const QWidget* test = GetDlgItem(kTest);
    if (test == nullptr || !test->isEnabled() || (!forced && !rynpart::SoundAction()) || !rynpart::HasOutput(forced))
        return;
    CRynStyleManager* manager = Styles();
    const std::shared_ptr<const CRynStyle> style = manager != nullptr ? manager->GetStyle(m_styleName) : nullptr;
    CRynApp* app = GetRynApp();
    if (!style || app == nullptr)
        return;
    auto stream = std::make_unique<CKepMidiStream>();
    // A null part stands for all tracks; otherwise the preview is compiled for the request's part.
    if (!style->CompilePreview(*stream, m_all ? nullptr : m_request.part, m_request.substyle))
        return;
    // Started with the final flag set, as the style auditions are.
    if (app->StartStream(stream.get(), nullptr, 0, true, 1)) {
        // The dialog lets go of the stream only after a successful start; if the start fails, the
        // unique_ptr deletes it and m_auditioning stays as it was.
        stream.release();
        m_auditioning = true;
    }
}

void CRynStyleChangeDlg::ReadControls()
{
    CVrxTraceScope trace(kFileId, 7);
    // With no chooser the name becomes empty, and UpdateControls then disables everything that
    // needs a style.
    m_styleName = m_styles != nullptr ? m_styles->GetText() : std::string();
    m_empty = IsDlgButtonChecked(kEmpty);
    m_repeat = IsDlgButtonChecked(kRepeat);
    m_songSettings = IsDlgButtonChecked(kSongSettings);
    m_trackScope = IsDlgButtonChecked(kTrackScope);
    m_trackSetup = IsDlgButtonChecked(kTrackSetup);
    // The scope is read from the All Tracks button alone, so the two scope buttons have to exclude
    // each other.
    m_all = IsDlgButtonChecked(kAllTracks);
}

// Enables the controls from the style name and scope held in the members. A single track needs a
// matching part in the style, while for all tracks a name is enough.
void CRynStyleChangeDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 8);
    const bool named = !m_styleName.empty();
    bool found = false;
    // The part is looked up by its style part and the high byte of its track id: an id of 0x0302
    // asks for kind 3. Without a part in the request found stays false, so only the all tracks
    // scope can be usable.
    if (CRynStyleManager* manager = Styles(); manager != nullptr && named && m_request.part != nullptr)
        found = manager->FindStylePart(m_styleName, m_request.part->stylePart, m_request.part->trackId >> 8) != nullptr;
    const bool usable = named && (found || m_all);
    // A preset scope disables the opposite button only: preset with m_all true greys Track Only
    // and leaves All Tracks enabled.
    EnableDlgItem(kTrackOnly, !(m_preset && m_all));
    EnableDlgItem(kAllTracks, !(m_preset && !m_all));
    for (const int id : { kEmpty, kRepeat, kTrackSetup, kTrackSetupNote, kTrackScope, kTrackScopeNote })
        EnableDlgItem(id, usable);
    EnableDlgItem(kTest, usable);
    EnableDlgItem(kDetails, named);
    // Song settings belong to the whole song, so this option needs the all tracks scope as well as
    // a name.
    EnableDlgItem(kSongSettings, named && m_all);
    EnableDlgItem(kSongSettingsNote, named && m_all);
    // The chooser names the style in the track's colour when it applies to that track alone.
    const KepColor ink = m_all ? KepColor(0) : rynpart::DisplayColor(m_request.trackTextElement, 0);
    if (m_styles != nullptr)
        m_styles->SetColors(false, ink, KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
            KepGetSysColor(COLOR_HIGHLIGHT));
}

// Looks the style up by name and fills the details template with name, music credit, tempo,
// substyles, tracks and swing, in that order. The template's places depend on this order.
std::string CRynStyleChangeDlg::StyleDetails(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 9);
    CRynStyleManager* manager = Styles();
    const std::shared_ptr<const CRynStyle> style = manager != nullptr ? manager->GetStyle(name) : nullptr;
    if (!style || style->GetSong() == nullptr)
        return {};
    const CRynSong& song = *style->GetSong();
    std::string substyles;
    for (int n = 1; n <= 4; ++n)
        if ((style->GetSubstyleMask() & (0x8000 >> (n - 1))) != 0)
            substyles += (substyles.empty() ? "" : ", ") + std::string(1, char('A' + n - 1));
    std::string tracks;
    const CRynSongParts& parts = song.GetSongSettings().GetParts();
    // Parts marked with kNoStylePart are not played by the style and are left out of the list.
    for (int i = 0; i < parts.GetCount(); ++i)
        if (parts.GetAt(i)->stylePart != kNoStylePart)
            tracks += (tracks.empty() ? "" : ", ") + parts.GetAt(i)->name;
    // The tempo is divided by 10 as an integer, so a stored 1205 shows as 120.
    return VrxFormatText(RynDialogText(kDetailsText),
        { name, song.GetCredits().GetCreditText(kCreditMusicBy), std::to_string(song.GetSongSettings().GetTempo() / 10),
            substyles, tracks, std::to_string(style->GetSwing()) + "%" });
}

bool CRynStyleChangeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    // The short-circuit matters: RynStepStyleList can move the list, so it runs only for codes
    // from the style chooser. A successful step is then handled like a selection change.
    const bool stepped = id == kStyle && m_styles != nullptr && RynStepStyleList(*m_styles, code);
    if ((id == kStyle && (code == CBN_SELCHANGE || stepped))
        || ((id == kTrackOnly || id == kAllTracks) && code == BN_CLICKED)) {
        // The members have to be fresh before UpdateControls enables the Test button from them,
        // and that button decides whether Audition plays.
        ReadControls();
        UpdateControls();
        // Only a new style is played by itself; a change of scope just updates the controls.
        if (id == kStyle)
            Audition(false);
        return true;
    }
    if (id == kTest && code == BN_CLICKED) {
        Audition(true);
        return true;
    }
    if (id == kDetails && code == BN_CLICKED) {
        const std::string details = StyleDetails(m_styleName);
        // No details means the style could not be had. The click still counts as handled and no
        // box appears.
        if (details.empty())
            return true;
        VrxMessageBoxRequest request;
        request.owner = this;
        request.text = details;
        request.style = MB_OK | MB_ICONASTERISK;
        request.caption = RynDialogText(kDetailsTitle);
        request.face = CVrxApp::SetUiFaceName(nullptr);
        VrxMessageBox(request);
        return true;
    }
    // No other control depends on these options, so reading them back is enough.
    if (code == BN_CLICKED
        && (id == kEmpty || id == kRepeat || id == kSongSettings || id == kTrackScope || id == kTrackSetup)) {
        ReadControls();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynStyleChangeDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    // The base paints first, so that the frame is drawn over its background.
    CKepDialog::paintEvent(event);
    // The style chooser sits in an edit box's frame.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, {kStyle}, 1);
}
