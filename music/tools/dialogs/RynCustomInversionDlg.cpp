/*
 * Lets the user give each voice of one chord a pitch, or none, through a grid of tone lists paired
 * with check boxes. Setup has to run before the dialog is initialised, because it fixes the voice
 * count and fills the tone list that the rows and boxes are built on. Initialisation voices the
 * chord through a copy of the caller's inverter and passes each pitch to SetVoice, which keeps a
 * voice's box, list and value in step. OK reads the grid into result_, and GetResult hands that
 * out with the plain or custom answer.
 */
#include "music/tools/dialogs/RynCustomInversionDlg.h"

#include "common/VrxFormat.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/app/RynApp.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QCheckBox>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2303;
}  // namespace

namespace {
constexpr int kCheckPlace = 11567;
constexpr int kGridPlace = 11411;
constexpr uint32_t kStrToneNumber = 10294;
constexpr int kItemNamePreference = 202;
constexpr int kItemDegreeMode = 203;
constexpr int kItemLowerCase = 212;
// One above the highest MIDI pitch, 127, so it cannot be mistaken for a tone, and it still fits
// the byte OnOK stores.
constexpr int32_t kNoPitch = 128;

int32_t GeneralItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(id, fallback) : fallback;
}
} // namespace

CRynCustomInversionDlg::CRynCustomInversionDlg(QWidget* parent)
    : CKepDialog(kTemplateId, parent)
    , textColour_(KepGetSysColor(COLOR_WINDOWTEXT))
    , backColour_(KepGetSysColor(COLOR_WINDOW))
{
}

CRynCustomInversionDlg::~CRynCustomInversionDlg() = default;

// The two vectors are filled side by side: texts[i] names values[i]. Pattern 0 sets no limit and
// lists all 128 pitches; otherwise just the pitches whose class is in the chord.
void CRynCustomInversionDlg::BuildToneList(uint32_t pattern, uint16_t rootName, const CRynFormulaSettings* formulas,
                                           std::vector<int32_t>& values, std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 2);
    values.clear();
    texts.clear();
    const uint16_t preference = uint16_t(GeneralItem(kItemNamePreference, 0));
    const int mode = GeneralItem(kItemDegreeMode, 0);
    const bool lower = GeneralItem(kItemLowerCase, 0) != 0;
    const CRynPattern chord(pattern);
    const uint16_t classes = chord.GetPitchClasses();
    const CRynFormula* type = formulas != nullptr && chord.GetMask() != 0 ? formulas->FindById(chord.GetMask()) : nullptr;
    for (int pitch = 127; pitch >= 0; --pitch) {
        std::string name;
        if (pattern == 0) {
            name = FormatPitch(pitch, preference, lower);
        } else {
            // Note 1 is the top bit of the class mask and later notes go downwards: note 5 tests
            // 0x8000 >> 4 = 0x0800.
            if ((classes & (0x8000u >> (PitchToNote(pitch) - 1))) == 0)
                continue;
            // A type missing from the chord set in force still lists its tones, plainly named.
            name = type != nullptr ? FormatPitchCode(type->GetPitchSpelling(rootName, pitch, preference, mode), lower)
                                   : FormatPitch(pitch, preference, lower);
        }
        values.push_back(pitch);
        texts.push_back(" " + name);
    }
}

// 60, 64, 67 is plain; 60, 60, 67 is not, because equal neighbours fail the strict rise. An empty
// list is not plain either, so GetResult calls it custom.
bool CRynCustomInversionDlg::IsPlainInversion(const CRynPitchArray& pitches, bool patternValid)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!patternValid || pitches.IsEmpty())
        return false;
    for (int i = 0; i < pitches.GetCount(); ++i) {
        // Needed besides the rising test: in 60, 64, 128 the empty top voice would pass as a rise.
        if (pitches.GetAt(i) == kNoPitch)
            return false;
        if (i > 0 && pitches.GetAt(i) <= pitches.GetAt(i - 1))
            return false;
    }
    return true;
}

void CRynCustomInversionDlg::Setup(const CKepEventKernel* event, const CRynInverter* voicingContext,
                                   KepColor textColour, KepColor backColour, const CRynFormulaSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 4);
    event_ = event;
    voicingContext_ = voicingContext;
    textColour_ = textColour;
    backColour_ = backColour;
    if (formulas == nullptr)
        if (CRynApp* app = GetRynApp())
            formulas = app->GetActiveFormulas(true);
    const uint32_t pattern = event != nullptr ? event->GetDword(0) : 0;
    const CRynPattern chord(pattern);
    patternValid_ = chord.GetRoot() != 0 && chord.GetMask() != 0;
    uint16_t rootName = event != nullptr ? uint16_t(UnpackRootCode(event->GetWord(1))) : 0;
    // An event without a root name gets one spelled from the pattern's root by the user's naming
    // preference, so the tones can still be spelled from it.
    if (IsNoNote(rootName) && patternValid_)
        rootName = SpellNote(chord.GetRoot(), uint16_t(GeneralItem(kItemNamePreference, 0)));
    // No context gives no voices and so an empty grid; a context with 14 voices gives 11 rows.
    voiceCount_ = voicingContext != nullptr ? std::clamp(voicingContext->GetVoiceCount(), 0, kMaxVoices) : 0;
    BuildToneList(pattern, rootName, formulas, toneValues_, toneTexts_);
}

QCheckBox* CRynCustomInversionDlg::GetCheck(int voice) const
{
    CVrxTraceScope trace(kFileId, 5);
    return voice >= 0 && voice < int(checks_.size()) ? checks_[size_t(voice)] : nullptr;
}

int32_t CRynCustomInversionDlg::GetVoice(int voice) const
{
    CVrxTraceScope trace(kFileId, 6);
    return grid_ != nullptr && voice >= 0 && voice < voiceCount_ ? grid_->GetValue(RowOf(voice)) : kNoPitch;
}

bool CRynCustomInversionDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepDialog::OnInitDialog();
    grid_ = new CKepPropGridCtrl(this);
    grid_->CreateFromItem(this, kGridPlace);
    const KepColor windowText = KepGetSysColor(COLOR_WINDOWTEXT);
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    grid_->SetColors(windowText, face, true, textColour_, backColour_, windowText, face, false, true, face, face);
    grid_->Reset(13, 10, 2);
    const std::string format = KepLoadString(kStrToneNumber);
    // Rows go in from the highest voice down so that their order agrees with RowOf: of four
    // voices, voice 3 is row 0 and voice 0 is row 3. The row name counts voices from 1.
    for (int voice = voiceCount_ - 1; voice >= 0; --voice) {
        CKepPropRow row;
        row.id = voice;
        row.type = KEP_ROW_LIST;
        row.name = VrxFormatText(format, {voice + 1});
        // The row holds pointers to the dialog's own vectors, so these must stay alive and in
        // place as long as the grid uses them.
        row.values = &noneValues_;
        row.texts = &noneTexts_;
        grid_->AddRow(row, kNoPitch, false);
    }
    QRect box(26, 41, 14, 15);
    // The template's placeholder only tells where the top box goes and is deleted then; the
    // rectangle above serves when there is none.
    if (QWidget* place = GetDlgItem(kCheckPlace)) {
        box = place->geometry();
        delete place;
    }
    // The boxes must move down by the same step as the grid rows, or they would drift away from
    // their voices.
    const int step = grid_->GetRowHeight() + 2;
    checks_.assign(size_t(voiceCount_), nullptr);
    for (int voice = voiceCount_ - 1; voice >= 0; --voice) {
        auto* check = new QCheckBox(this);
        KepSetControlId(check, kFirstCheck + voice);
        check->setGeometry(box.translated(0, step * RowOf(voice)));
        check->show();
        // These boxes are made by hand, so their clicks are forwarded to reach OnCommand. Qt emits
        // clicked for the user's clicks but not for setChecked, so SetVoice can set a box without
        // running OnCheck again.
        connect(check, &QCheckBox::clicked, check, [check] { KepNotifyParent(check, BN_CLICKED); });
        checks_[size_t(voice)] = check;
    }
    // Voicing works on a copy, which leaves the caller's context as it was.
    CRynInverter voicing;
    if (voicingContext_ != nullptr) {
        voicing.Copy(*voicingContext_);
        if (event_ != nullptr && (event_->GetDword(0) != 0 || event_->GetDataSize() > 0))
            voicing.VoiceChord(event_);
    }
    const CRynPitchArray& pitches = voicing.GetVoicing();
    // Voices beyond the end of the voicing start empty.
    for (int voice = 0; voice < voiceCount_; ++voice)
        SetVoice(voice, voice < pitches.GetCount() ? pitches.GetAt(voice) : kNoPitch);
    return true;
}

void CRynCustomInversionDlg::SetVoice(int voice, int32_t pitch)
{
    CVrxTraceScope trace(kFileId, 8);
    if (voice < 0 || voice >= voiceCount_ || grid_ == nullptr)
        return;
    const bool set = pitch != kNoPitch;
    checks_[size_t(voice)]->setChecked(set);
    const int row = RowOf(voice);
    CKepPropRow definition = grid_->GetRow(row);
    // An empty voice gets the list with the single blank entry, so no tone can be picked while its
    // box is clear. The row is redefined only when it changes between the two lists, and before
    // its value is set.
    const auto* wanted = set ? &toneValues_ : &noneValues_;
    if (definition.values != wanted) {
        definition.values = wanted;
        definition.texts = set ? &toneTexts_ : &noneTexts_;
        grid_->SetRow(row, definition);
    }
    grid_->SetValue(row, pitch);
}

// A newly checked voice takes the pitch of the voice below, else of the voice above, else the
// middle of the tone list. For C, E, G the list has 33 tones from 127 down, and index 16 is pitch
// 64. Checking the middle voice of 60, none, 67 gives 60, 60, 67, which counts as custom until the
// user raises it.
void CRynCustomInversionDlg::OnCheck(int voice)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!checks_[size_t(voice)]->isChecked()) {
        SetVoice(voice, kNoPitch);
        return;
    }
    int32_t pitch = voice > 0 ? GetVoice(voice - 1) : kNoPitch;
    if (pitch == kNoPitch && voice + 1 < voiceCount_)
        pitch = GetVoice(voice + 1);
    if (pitch == kNoPitch && !toneValues_.empty())
        pitch = toneValues_[toneValues_.size() / 2];
    // A root without a type lists no tones: the voice stays empty.
    SetVoice(voice, pitch);
}

bool CRynCustomInversionDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    // Control ids run on from kFirstCheck, so the offset is the voice: 1002 is voice 2.
    if (code == BN_CLICKED && id >= kFirstCheck && id < kFirstCheck + voiceCount_) {
        OnCheck(id - kFirstCheck);
        return true;
    }
    if (grid_ != nullptr && id == kGridPlace
        && (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)) {
        // Past the first or last tone the keys go on to the dialog's other controls.
        grid_->FocusNeighbour(code, this);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}


void CRynCustomInversionDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 11);
    // The result is emptied first so that a second OK does not append to the earlier pitches.
    result_.RemoveAll();
    for (int voice = 0; voice < voiceCount_; ++voice)
        result_.Add(uint8_t(GetVoice(voice)));
    CKepDialog::OnOK();
}

bool CRynCustomInversionDlg::GetResult(CRynPitchArray& pitches) const
{
    CVrxTraceScope trace(kFileId, 12);
    pitches.Copy(result_);
    return !IsPlainInversion(result_, patternValid_);
}
