/*
 * Edits how chords are laid out for a part: number of voices, bass pitch, an interval and
 * continuity, with a sample chord that shows the effect. LoadFromPart copies the stored event into
 * members, BuildRows shows them in the grid, and grid changes come back through OnCommand. Each
 * change voices the sample again through Voice, and UpdateSample keeps the pitches in m_voiced for
 * both the staff and playback. GetRangeSetting packs the members into an event again. The chord
 * list, opened below the sample, reports under the sample's own id.
 */
#include "music/songdialogs/RynChordRangePage.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiMap.h"
#include "music/app/RynApp.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynSegmentEvent.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/PartRangeRules.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynInverter.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>

namespace {
constexpr uint16_t kFileId = 2087;
}  // namespace

namespace {
constexpr int kLabels = 10321;
constexpr int kContinuityTexts = 10424;
constexpr int kItemRoot = 201;
constexpr int kItemNoteNames = 202;
constexpr int kItemLineLabels = 206;
constexpr int kItemToneLabels = 207;
constexpr int kItemOctaveNumbers = 212;
constexpr uint32_t kChordRange = 0x31050000;

// Null while there is no application object or no active set, so callers test the result before
// using it.
CRynFormulaSettings* ChordTypes()
{
    CVrxTraceScope trace(kFileId, 1);
    const CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetActiveFormulas(true) : nullptr;
}

uint16_t NotePreference()
{
    CVrxTraceScope trace(kFileId, 2);
    return static_cast<uint16_t>(rynpart::GeneralItem(kItemNoteNames, 0));
}
} // namespace

// The controls are made here without a parent and are attached in OnInitDialog. The choice lists
// that do not depend on the part are filled here too; the list of voices needs the part and waits
// for LoadFromPart.
CRynChordRangePage::CRynChordRangePage()
    : CRynPartRangePage(8476)
{
    CVrxTraceScope trace(kFileId, 3);
    m_grid = new CKepPropGridCtrl;
    m_staff = new CRynPatternStaffCtrl;
    m_sampleCtrl = new CKepDropCtrl(false, true, true);
    m_holder = new CKepDropHolder;
    const bool lowerOctaves = rynpart::GeneralItem(kItemOctaveNumbers, 0) != 0;
    // Runs downwards so that the highest pitch heads the list; 84 to 12 makes 73 entries.
    for (int pitch = 84; pitch >= 12; --pitch) {
        m_bassValues.push_back(pitch);
        m_bassTexts.push_back(FormatPitch(pitch, NotePreference(), lowerOctaves));
    }
    for (int interval = 2; interval <= 10; ++interval) {
        m_intervalValues.push_back(interval);
        // The number counts from 0 and the degree from 1, so interval 2 is shown by the text for
        // degree 3.
        m_intervalTexts.push_back(GetDegreeText(MakeDegreeCode(interval + 1, true)));
    }
    rynpart::FillChoices(RynDialogText(kContinuityTexts), 0, m_continuityValues, m_continuityTexts);
}

CRynChordRangePage::~CRynChordRangePage()
{
    CVrxTraceScope trace(kFileId, 4);
    delete m_holder;
    // A control that was attached to a parent is deleted by Qt with that parent; one that never
    // got a parent, as when the dialog was never opened, has to be deleted here.
    for (QWidget* control : std::initializer_list<QWidget*>{m_grid, m_staff, m_sampleCtrl})
        if (control->parent() == nullptr)
            delete control;
}

void CRynChordRangePage::GetRangeSetting(CKepEventKernel& setting) const
{
    CVrxTraceScope trace(kFileId, 5);
    // Before the dialog is built the members have not been loaded from the part, so the stored
    // event is handed back as it is.
    if (!IsInitialised()) {
        setting = Stored();
        return;
    }
    CRynSegmentEvent event;
    setting = *event.MakeChordRange(m_voices, m_bass, m_interval, RynContinuityPercent(m_continuity), m_carried);
}

int32_t CRynChordRangePage::GetOctave() const
{
    CVrxTraceScope trace(kFileId, 6);
    if (IsInitialised())
        return PitchToOctave(m_bass);
    // 128 lies outside the MIDI pitches and stands for "no chord range stored".
    return Stored().GetType() == kChordRange ? PitchToOctave(Stored().GetByte(1)) : 128;
}

// The positions read here must match the order in which MakeChordRange takes its arguments:
// voices, bass, interval, continuity, carried word. An event of another type leaves the members at
// their present values. The carried word has no grid row and is only passed through, so that
// saving does not lose it.
void CRynChordRangePage::LoadFromPart()
{
    CVrxTraceScope trace(kFileId, 7);
    const CKepEventKernel& stored = Stored();
    if (stored.GetType() == kChordRange) {
        m_voices = static_cast<int32_t>(stored.GetDword(0));
        m_bass = stored.GetByte(1);
        m_interval = stored.GetByte(2);
        m_continuity = RynContinuityLevel(static_cast<int32_t>(stored.GetDword(3)));
        m_carried = stored.GetWord(4);
    }
    int first = -1;
    int last = -1;
    for (int i = 0; m_used != nullptr && i < 128; ++i)
        if (m_used->GetAt(uint8_t(i)) != 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    // The span from the first to the last used entry counts, gaps included: entries 2 and 7 in use
    // need 7 - 2 + 1 = 6 voices. With nothing used, or a shorter span, the minimum is 3.
    m_minimumVoices = first < 0 ? 3 : std::max(3, last - first + 1);
    if (m_voices < m_minimumVoices) {
        m_voices = m_minimumVoices;
        // The value now differs from the stored one without any action by the user, so the page
        // has to be marked as changed.
        MarkModifiedSoon();
    }
    // Emptied first so that loading again does not append a second set of choices.
    m_voiceValues.clear();
    m_voiceTexts.clear();
    for (int v = m_minimumVoices; v <= 8; ++v) {
        m_voiceValues.push_back(v);
        m_voiceTexts.push_back(std::to_string(v));
    }
}

bool CRynChordRangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 8);
    CRynPartRangePage::OnInitDialog();
    // Must come before BuildRows, which takes both the current values and the list of voices from
    // it.
    LoadFromPart();
    rynpart::SetupButtons(this, m_buttons, {kTestChord}, {5385});
    AddToolTips({kTestChord});
    if (m_grid->CreateFromItem(this, kGrid))
        rynpart::ColourGrid(*m_grid, m_text, m_back, 20, 10);
    BuildRows();
    m_staff->CreateOverItem(this, kStaff);
    if (m_sampleCtrl->CreateFromItem(this, kSample, false)) {
        m_sampleCtrl->setFont(font());
        m_sampleCtrl->SetColors(false, m_text, m_back, KepGetSysColor(COLOR_HIGHLIGHTTEXT),
                                KepGetSysColor(COLOR_HIGHLIGHT));
    }
    // The first chord type of the set in force, on the root the options name.
    const int root = std::clamp<int>(rynpart::GeneralItem(kItemRoot, 1), 1, 12);
    const CRynFormulaSettings* types = ChordTypes();
    // The low byte of a pattern is cleared to make room for the root, which is then put in as 1 to
    // 12. An empty or absent set falls back to a fixed pattern.
    const uint32_t first =
        types != nullptr && types->GetCount() > 0 ? types->GetAt(0)->GetPresentMask() & 0xFFFFFF00u : 0x89000000u;
    SetSample(first | uint32_t(root));
    if (QWidget* reset = GetDlgItem(kReset))
        reset->setEnabled(!m_readOnly);
    // Comes last because it needs the loaded values, the sample pattern and the staff control.
    UpdateSample();
    return true;
}

// The rows get pointers to the page's vectors rather than copies here, so the vectors must stay
// alive and keep their contents matched to the grid.
void CRynChordRangePage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 9);
    const std::string labels = RynDialogText(kLabels);
    const struct {
        int32_t id;
        const std::vector<int32_t>* values;
        const std::vector<std::string>* texts;
        int32_t value;
    } rows[] = {
        {kRowVoices, &m_voiceValues, &m_voiceTexts, m_voices},
        {kRowBass, &m_bassValues, &m_bassTexts, m_bass},
        {kRowInterval, &m_intervalValues, &m_intervalTexts, m_interval},
        {kRowContinuity, &m_continuityValues, &m_continuityTexts, m_continuity},
    };
    for (const auto& entry : rows) {
        CKepPropRow row;
        row.id = entry.id;
        row.type = KEP_ROW_LIST;
        // Row ids count from 1 and the text fields from 0, so a new row needs its label at the
        // matching place in the text.
        row.name = RynTextField(labels, entry.id - 1);
        row.values = entry.values;
        row.texts = entry.texts;
        row.enabled = !m_readOnly;
        m_grid->AddRow(row, entry.value, false);
    }
}

// Changes only the pattern and its symbol; the staff and m_voiced stay on the old chord until
// UpdateSample runs.
void CRynChordRangePage::SetSample(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 10);
    m_sample = pattern;
    const CRynFormulaSettings* types = ChordTypes();
    m_sampleCtrl->SetText(types != nullptr ? types->FormatChordSymbol(pattern, NotePreference(), false) : std::string());
}

// Builds a temporary setting from the members, not from the stored event, so the sample follows
// edits that have not been saved. It changes nothing in the page, which lets PreviewChord use it
// for chords that are not selected.
std::vector<int> CRynChordRangePage::Voice(uint32_t pattern) const
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSegmentEvent event;
    const CKepEventKernel setting =
        *event.MakeChordRange(m_voices, m_bass, m_interval, RynContinuityPercent(m_continuity), m_carried);
    CRynInverter inverter;
    // Gets the address of the setting, which therefore has to stay in scope until the voicing is
    // done.
    inverter.Setup(ChordTypes(), &setting);
    inverter.VoicePattern(pattern, 128, nullptr, 0);
    std::vector<int> pitches;
    for (uint8_t pitch : inverter.GetVoicing().GetByteArray())
        if (pitch < 128)
            pitches.push_back(pitch);
    return pitches;
}

void CRynChordRangePage::UpdateSample()
{
    CVrxTraceScope trace(kFileId, 12);
    m_voiced = Voice(m_sample);
    if (m_staff == nullptr)
        return;
    m_staff->SetStaffMode(1, rynpart::GeneralItem(kItemLineLabels, 1) != 0);
    CRynPitchArray pitches;
    for (const int pitch : m_voiced)
        pitches.Add(uint8_t(pitch));
    const CRynFormulaSettings* types = ChordTypes();
    // The lookup goes by the pattern without its root. If the set has no such chord type, the
    // staff gets a null formula and root 0 but still the pitches.
    const CRynFormula* formula = types != nullptr ? types->FindById(RynGetPatternMask(m_sample)) : nullptr;
    const uint16_t root = formula != nullptr ? SpellNote(int(RynGetPatternRoot(m_sample)), NotePreference()) : 0;
    m_staff->SetPattern(0, 0, rynpart::GeneralItem(kItemToneLabels, 1), pitches, root, formula, m_text,
                        CRynPatternStaffLayout::kNoRow, 0);
    m_staff->Refresh();
}

// The always flag skips only the SoundAction test; an output, sound settings and at least one
// pitch are needed in either case. Without them the call ends silently.
void CRynChordRangePage::PlaySample(const std::vector<int>& pitches, bool always)
{
    CVrxTraceScope trace(kFileId, 13);
    if (!rynpart::HasOutput(false) || (!always && !rynpart::SoundAction()))
        return;
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    if (store == nullptr || store->GetSoundSettings() == nullptr || pitches.empty())
        return;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    // The audition state is preferred when there is one; otherwise the page's own setup events
    // prepare the sound.
    compiler.CompileChord(m_auditionState != nullptr ? m_auditionState : &m_setupEvents, pitches,
                          *store->GetSoundSettings());
    rynpart::PlayTrack(track, 128);
}

void CRynChordRangePage::OnResetClicked()
{
    CVrxTraceScope trace(kFileId, 14);
    CKepEventKernel setting;
    AskDefault(setting);
    // A default of another type leaves the four values alone, yet the grid is still refreshed and
    // the page marked as changed.
    if (setting.GetType() == kChordRange) {
        m_voices = static_cast<int32_t>(setting.GetDword(0));
        m_bass = setting.GetByte(1);
        m_interval = setting.GetByte(2);
        m_continuity = RynContinuityLevel(static_cast<int32_t>(setting.GetDword(3)));
        m_carried = setting.GetWord(4);
    }
    // The grid holds its own copy of each value, so new members have to be written into it row by
    // row.
    m_grid->SetValueById(kRowVoices, m_voices);
    m_grid->SetValueById(kRowBass, m_bass);
    m_grid->SetValueById(kRowInterval, m_interval);
    m_grid->SetValueById(kRowContinuity, m_continuity);
    UpdateSample();
    SetModified(true);
}

void CRynChordRangePage::OpenChordList()
{
    CVrxTraceScope trace(kFileId, 15);
    // A second drop-down notice while the list is open must not open another one.
    if (m_holder->IsOpen())
        return;
    // The request carries only the address of this data, so it is static to outlast the call; it
    // is cleared on each opening so that nothing remains from the last one.
    static RynMatrixDropData listData;
    listData = {};
    listData.formulas = ChordTypes();
    if (listData.formulas == nullptr)
        return;
    // Below the sample, reaching four fifths down the page, as wide as the page allows.
    const QRect sample = m_sampleCtrl->geometry();
    // Mirrors the gap right of the sample to the left side. On a page 320 wide and 400 high, with
    // the sample's right() at 299 and bottom() at 49, left is 20, the width 300 + 2 - 20 = 282,
    // top 51 and the height 320 - 51 = 269.
    const int left = width() - (sample.right() + 1);
    const int top = sample.bottom() + 2;
    KepDropOpen request;
    // The height is kept at 1 or more for a page too low to leave room under the sample.
    request.rect = QRect(left, top, sample.right() + 1 + 2 - left, std::max(1, height() * 4 / 5 - top));
    request.parent = this;
    request.ownerId = kSample;
    request.makeList = [](QWidget* holder, int) { return new CRynMatrixCtrl(holder); };
    request.select = true;
    // The pattern travels as a signed number and is cast back to unsigned in OnCommand, which
    // keeps all 32 bits.
    request.value = int32_t(m_sample);
    request.listData = &listData;
    const QFont interfaceFont = font();
    request.font = &interfaceFont;
    m_holder->SetOwner(this);
    m_holder->Open(request);
    update();
}

void CRynChordRangePage::OnChordChosen(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 16);
    // A value without a root or without intervals is none.
    if ((pattern & 0x0F) == 0 || (pattern & 0xFFFFFF00u) == 0)
        return;
    // Choosing the chord already shown neither redraws nor plays it, but the focus still returns
    // to the sample.
    if (pattern != m_sample) {
        SetSample(pattern);
        UpdateSample();
        // Plays the pitches UpdateSample has just stored, so the order of these calls matters.
        PlaySample(m_voiced, false);
    }
    m_sampleCtrl->setFocus();
}

// Sounds a chord from the list without selecting it: m_sample, m_voiced and the staff stay as they
// are.
void CRynChordRangePage::PreviewChord(uint32_t pattern)
{
    CVrxTraceScope trace(kFileId, 17);
    if ((pattern & 0x0F) == 0 || (pattern & 0xFFFFFF00u) == 0)
        return;
    PlaySample(Voice(pattern), true);
}

bool CRynChordRangePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    switch (id) {
    case kGrid:
        if (code == KEP_GN_CHANGED) {
            const int row = m_grid->GetCurrentRow();
            // Without a current row there is no value to take, but the notice still counts as
            // handled.
            if (row == KEP_NONE)
                return true;
            const int32_t value = m_grid->GetValue(row);
            // The row's id decides which member is set, so the order of the rows in the grid can
            // change freely.
            switch (m_grid->GetRowId(row)) {
            case kRowVoices: m_voices = value; break;
            case kRowBass: m_bass = static_cast<uint8_t>(value); break;
            case kRowInterval: m_interval = static_cast<uint8_t>(value); break;
            case kRowContinuity: m_continuity = value; break;
            default: break;
            }
            SetModified(true);
            // Follows the assignment above, because Voice reads the members.
            UpdateSample();
        } else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT) {
            rynpart::TabOutOfGrid(*m_grid, code);
        }
        return true;
    // Both the sample control and the open list report here, the list because the request named
    // kSample as its owner id. The code tells them apart: KEP_DC codes concern dropping down,
    // KEP_DH codes carry a value from the list.
    case kSample:
        if (code == KEP_DC_DROPDOWN)
            OpenChordList();
        else if (code == KEP_DC_DROPRELEASE && m_holder->IsOpen() && m_holder->GetOwnerId() == kSample)
            m_holder->FocusList();
        else if (code == KEP_DH_VALUE)
            OnChordChosen(uint32_t(m_holder->GetValue()));
        else if (code == KEP_DH_SECOND)
            PreviewChord(uint32_t(m_holder->GetSecondValue()));
        return true;
    case kTestChord:
        // Plays the stored voicing and passes always as true, so the button works even where
        // choosing a chord stays silent.
        if (code == BN_CLICKED && rynpart::HasOutput(true))
            PlaySample(m_voiced, true);
        return true;
    case kReset:
        if (code == BN_CLICKED)
            OnResetClicked();
        return true;
    default:
        // Commands of controls this page does not know go on to the base page.
        return CRynPartRangePage::OnCommand(id, code, lParam);
    }
}

void CRynChordRangePage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 19);
    CRynPartRangePage::paintEvent(event);
    // mapTo below needs the page to be an ancestor of the control, which is not so until the
    // control has been attached.
    if (m_sampleCtrl == nullptr || !isAncestorOf(m_sampleCtrl))
        return;
    // The sample chord sits in a frame like an edit box.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    const QRect r(m_sampleCtrl->mapTo(this, QPoint(0, 0)), m_sampleCtrl->size());
    // QRect's right and bottom are the last pixels inside, while KepRect excludes its edges, hence
    // the added 1: a control at 10 with width 100 has right() 109 and gets the edge 110.
    CKepThemeXP().DrawEditFrames(dc, 0, this, {KepRect {r.left(), r.top(), r.right() + 1, r.bottom() + 1}}, 1);
}
