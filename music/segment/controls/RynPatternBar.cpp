/*
 * Shows the root name, bass and inversion of one chord or scale event and lets the user propose
 * changes to them. SetEvent takes the event with its voicing context and formulas, and
 * UpdateControls turns these into texts, ticks and enabled states. The event itself is not written
 * here: a click, a list choice or a bass step leaves its result in newRootName_, newBass_ or
 * newVoicing_, and a notice then tells the parent to fetch it. Both drop-down lists share one
 * holder, whose reports come back through OnCommand under the id of the field that opened it.
 * Create has to run first, since it makes the child controls and the holder.
 */
#include "music/segment/controls/RynPatternBar.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/controls/KepDropList.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/app/RynApp.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "framework/foundation/KepEventState.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/segment/controls/PitchAudition.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tools/dialogs/RynCustomInversionDlg.h"
#include "platform/ui/VrxApp.h"
#include "music/tools/dialogs/RynPitchListBox.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2308;
}  // namespace

namespace {
// One above the highest MIDI pitch, 127, so it still fits a byte and a plain "below 128" test
// tells a real pitch from none.
constexpr uint8_t kNoPitch = 128;
// The two event types SetEvent accepts, one for chord tracks and one for scale tracks.
constexpr uint32_t kChordKind = 0x31830001;
constexpr uint32_t kScaleKind = 0x33020001;
constexpr int kItemNamePreference = 202;
constexpr int kItemDegreeMode = 203;
constexpr int kItemLowerCase = 212;
// The range StepBass may move in. It is narrower than that of the bass list, which offers pitches
// 9 to 87.
constexpr int kHighestBass = 84;
constexpr int kLowestBass = 12;

// One child control of the bar. Create builds it from this row, ArrangeControls places it, and
// ToolTipText falls back on its text.
struct Place {
    int id;
    int x, y, w, h;
    // Also decides the kind of control: nonzero makes a button with this image.
    uint32_t image; // 0 for the drop-down controls
    const char* text;
    // Makes a button a check box instead of a push button; it has no effect on a drop-down row.
    bool check;
};
// Template positions in dialog units.
constexpr Place kPlaces[] = {
    {CRynPatternBar::kSetRootName, 3, 1, 18, 16, 9525, "Set Root Name", true},
    {CRynPatternBar::kRootName, 24, 3, 32, 11, 0, "Root Name", false},
    {CRynPatternBar::kSetBass, 65, 1, 18, 16, 9523, "Set Bass Pitch", true},
    {CRynPatternBar::kBass, 86, 3, 36, 11, 0, "Bass Pitch", false},
    {CRynPatternBar::kSetInversion, 129, 1, 18, 16, 9524, "Set Inversion", true},
    {CRynPatternBar::kInversion, 150, 3, 87, 11, 0, "Inversion", false},
    {CRynPatternBar::kCustomInversion, 244, 1, 18, 16, 9533, "Custom Inversion", false},
};
// Width and height of the whole bar at full size, in dialog units; ArrangeControls measures a
// narrow bar against this width.
constexpr KepSize kTemplateSize{275, 18};
// The narrowest a field gets in a narrow bar, in dialog units: its button and a little text.
constexpr int kLeastFieldWidth = 20;

// The fallback given here is used directly when there is no application object; otherwise it is
// handed on to the application's own lookup.
int32_t GeneralItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(id, fallback) : fallback;
}

uint16_t Preference()
{
    CVrxTraceScope trace(kFileId, 2);
    return uint16_t(GeneralItem(kItemNamePreference, 0));
}

// Any missing link in the chain from application to settings store to display settings yields the
// fallback, so the bar can be coloured without settings.
KepColor DisplayColour(uint16_t id, KepColor fallback)
{
    CVrxTraceScope trace(kFileId, 3);
    if (CKepApp* app = KepGetApp())
        if (const auto* store = app->GetSettingsStore())
            if (const auto* display = store->GetDisplaySettings())
                return display->GetColor(id);
    return fallback;
}
} // namespace

// Sets only the template size and the help topic. The topic starts as the one for scales, and
// SetEvent switches it once the kind of track is known.
CRynPatternBar::CRynPatternBar(QWidget* parent)
    : CKepDialogBar(parent)
{
    CVrxTraceScope trace(kFileId, 4);
    SetTemplateSize(kTemplateSize.cx, kTemplateSize.cy);
    SetHelp(8477, 0);
}

CRynPatternBar::~CRynPatternBar()
{
    CVrxTraceScope trace(kFileId, 5);
    // The holder lives in the main window while a list is open; it goes with the bar.
    delete holder_;
}

// Builds the controls at their full template places, then lets ArrangeControls fit them to the
// real width. Colours and contents come last because both look the controls up by id.
bool CRynPatternBar::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 6);
    setParent(parent);
    KepSetControlId(this, id);
    // Fetched before the loop because each drop-down takes it; the lists opened later get its
    // address.
    listFont_ = VrxGetAppFont(true, false);
    for (const Place& place : kPlaces) {
        const KepSize origin = MapDialogUnits({place.x, place.y});
        const KepSize size = MapDialogUnits({place.w, place.h});
        QWidget* control = nullptr;
        if (place.image != 0) {
            auto* button = new CKepButton(this);
            button->Create("", place.check ? BS_CHECKBOX : BS_PUSHBUTTON, place.id);
            button->SetImage(place.image, 16, 16);
            control = button;
        } else {
            auto* drop = new CKepDropCtrl(false, true, true, this);
            KepSetControlId(drop, place.id);
            drop->setFont(listFont_);
            control = drop;
        }
        // Every tip is shown in the bar's font; those of the bass and inversion are asked
        // for when shown.
        control->installEventFilter(this);
        // The bass and inversion get no fixed tip, as eventFilter supplies one that depends on
        // whether their text is cut off.
        if (place.id != kBass && place.id != kInversion)
            control->setToolTip(QString::fromLatin1(place.text));
        control->setGeometry(origin.cx, origin.cy, size.cx, size.cy);
        control->show();
    }
    ArrangeControls();
    holder_ = new CKepDropHolder();
    holder_->SetOwner(this);
    UpdateBarColors();
    UpdateControls();
    return true;
}

// Fits the row to a narrow bar by taking width from the inversion first, then the bass, then the
// root name, and closing the gaps. Counted in dialog units, a bar 80 too narrow takes 67 from the
// inversion (87 to 20) and 13 from the bass (36 to 23); the root name keeps its 32 and the last
// button moves from 244 to 164. The three fields can give up 95 in all, and beyond that the right
// end no longer fits.
void CRynPatternBar::ArrangeControls()
{
    CVrxTraceScope trace(kFileId, 7);
    // Measured in pixels, like everything below; a bar wider than the template has nothing missing
    // and keeps the full layout.
    int missing = std::max(0, MapDialogUnits(kTemplateSize).cx - width());
    int shrink[std::size(kPlaces)] = {};
    for (int id : {kInversion, kBass, kRootName}) {
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            if (kPlaces[i].id != id)
                continue;
            const int spare = MapDialogUnits({kPlaces[i].w - kLeastFieldWidth, 0}).cx;
            // Once the shortage is used up, missing is 0 and the later fields shrink by nothing.
            shrink[i] = std::clamp(missing, 0, std::max(0, spare));
            missing -= shrink[i];
        }
    }
    // Sums the width lost so far. This relies on kPlaces running from left to right, since each
    // control moves by what those before it gave up.
    int shift = 0;
    for (size_t i = 0; i < std::size(kPlaces); ++i) {
        QWidget* control = KepGetDlgItem(this, kPlaces[i].id);
        if (control == nullptr)
            continue;
        const KepSize origin = MapDialogUnits({kPlaces[i].x, kPlaces[i].y});
        const KepSize size = MapDialogUnits({kPlaces[i].w, kPlaces[i].h});
        control->setGeometry(origin.cx - shift, origin.cy, size.cx - shrink[i], size.cy);
        // Added after placing the control, because its own loss pulls in its right edge and not
        // its left.
        shift += shrink[i];
    }
}

// An open list was placed from the field's old rectangle, so it is cancelled before the fields
// move.
void CRynPatternBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 8);
    CancelList();
    ArrangeControls();
    CKepDialogBar::OnSize();
}

// The list is placed in main window coordinates and would stay behind when the bar moves.
void CRynPatternBar::moveEvent(QMoveEvent* event)
{
    CVrxTraceScope trace(kFileId, 38);
    CancelList();
    CKepDialogBar::moveEvent(event);
}

// The list is not a child of the bar and would otherwise remain on screen after the bar is hidden.
void CRynPatternBar::hideEvent(QHideEvent* event)
{
    CVrxTraceScope trace(kFileId, 39);
    CancelList();
    CKepDialogBar::hideEvent(event);
}

// Gives the whole field text when the bass or inversion is cut off, and the template name
// otherwise. An id outside kPlaces gives an empty string.
std::string CRynPatternBar::ToolTipText(int id) const
{
    CVrxTraceScope trace(kFileId, 9);
    for (const Place& place : kPlaces) {
        if (place.id != id)
            continue;
        const CKepDropCtrl* drop = (id == kBass || id == kInversion) ? Drop(id) : nullptr;
        if (drop != nullptr && drop->IsTextTruncated()) {
            const std::string& text = drop->GetText();
            // Field texts start with a blank as a margin, which the tip drops. A text of blanks
            // alone falls back to the template name.
            const size_t first = text.find_first_not_of(' ');
            return first == std::string::npos ? std::string(place.text) : text.substr(first);
        }
        return place.text;
    }
    return std::string();
}

// Answers tip requests for the bass and inversion itself. For the other controls it only sets the
// tip font and lets the normal handling show their fixed text.
bool CRynPatternBar::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    // Disabled controls are asked too: a cut-off voicing is worth reading when it cannot change.
    if (event->type() == QEvent::ToolTip) {
        QToolTip::setFont(font());
        auto* control = qobject_cast<QWidget*>(watched);
        const int id = KepControlId(control);
        if (control != nullptr && (id == kBass || id == kInversion)) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // The note texts are in code page 1252 and need converting before Qt can show them.
            QToolTip::showText(help->globalPos(), QString::fromStdString(Cp1252ToUtf8(ToolTipText(id))), control);
            return true;
        }
    }
    return CKepDialogBar::eventFilter(watched, event);
}

// Returns true only if a list was really open and has been cancelled, so the caller can tell
// whether the call had an effect. A hidden bar reports false.
bool CRynPatternBar::CloseDropLists()
{
    CVrxTraceScope trace(kFileId, 11);
    return isVisible() && CancelList();
}

// Cancels the open list, if there is one, and tells whether there was. The null test matters
// because size, move and hide events can arrive before Create has made the holder.
bool CRynPatternBar::CancelList()
{
    CVrxTraceScope trace(kFileId, 40);
    if (holder_ == nullptr || !holder_->IsOpen())
        return false;
    holder_->CancelDrop(false);
    return true;
}

// Fills two parallel arrays, from the highest pitch down, with the chord tones the bass may take.
// Entry 0 is a blank that stands for no bass. OnBassListReport finds a text by the position of its
// value, so both arrays must grow together.
void CRynPatternBar::FillBassList(std::vector<int32_t>& values, std::vector<std::string>& texts) const
{
    CVrxTraceScope trace(kFileId, 12);
    values.assign(1, kNoPitch);
    texts.assign(1, " ");
    const uint16_t classes = CRynPattern(pattern_).GetPitchClasses();
    const CRynFormula* type = PatternFormula();
    const uint16_t preference = Preference();
    const int mode = GeneralItem(kItemDegreeMode, 0);
    const bool lower = GeneralItem(kItemLowerCase, 0) != 0;
    // An explicit root name wins over the default spelling, so the pitches are spelled to match
    // the name in the root field.
    const uint16_t root = rootName_ != 0 ? rootName_ : DefaultSpelling();
    for (int pitch = 87; pitch >= 9; --pitch) {
        // The class mask counts from its top bit: a note numbered 1 tests 0x8000 and one numbered
        // 12 tests 0x0010.
        if ((classes & (0x8000u >> (PitchToNote(pitch) - 1))) == 0)
            continue;
        values.push_back(pitch);
        texts.push_back(" " + (type != nullptr ? FormatPitchCode(type->GetPitchSpelling(root, pitch, preference, mode), lower)
                                               : FormatPitch(pitch, preference, lower)));
    }
}

// The chord or scale type that matches the pattern's mask. It is null without formulas, for an
// invalid pattern or when no type has that mask, and FillBassList then names pitches without a
// type.
const CRynFormula* CRynPatternBar::PatternFormula() const
{
    CVrxTraceScope trace(kFileId, 13);
    const CRynPattern pattern(pattern_);
    return formulas_ != nullptr && pattern.IsValid() ? formulas_->FindById(pattern.GetMask()) : nullptr;
}

// Places a list in main window coordinates, below the control if it fits. Take a control 20 high
// in a window 300 high, which wants a list of 239. At y 100 there are 180 below and 100 above, so
// the list stays below and is cut at 298. At y 200 only 80 are left below, so it goes above, from
// y 1 with a height of 197, and downward becomes false.
QRect CRynPatternBar::DropListRect(const QWidget* control, int width, bool& downward) const
{
    CVrxTraceScope trace(kFileId, 14);
    const QWidget* main = window();
    const QPoint origin = control->mapTo(main, QPoint(0, 0));
    // From 2 pixels below the control to 12 control heights and a pixel below its bottom.
    const int height = 12 * control->height() - 1;
    QRect rect(origin.x() - 2, origin.y() + control->height() + 2, width, height);
    downward = true;
    if (rect.bottom() >= main->height()) {
        const int above = origin.y();
        const int below = main->height() - (origin.y() + control->height());
        if (below < above) {
            // Keeps the list inside the window's top edge; the height is then worked out again
            // from this top so that it still ends 2 pixels above the control.
            const int top = std::max(1, origin.y() - 2 - height);
            rect = QRect(rect.left(), top, rect.width(), origin.y() - 2 - top);
            downward = false;
        } else {
            rect.setBottom(main->height() - 2);
        }
    }
    return rect;
}

// Opens the bass list with the event's bass selected. Nothing happens for a scale, without an
// event or while either list is open, since both use the same holder.
void CRynPatternBar::OpenBassList()
{
    CVrxTraceScope trace(kFileId, 15);
    CKepDropCtrl* bass = Drop(kBass);
    if (holder_ == nullptr || holder_->IsOpen() || bass == nullptr || !chord_ || event_ == nullptr)
        return;
    FillBassList(listValues_, listTexts_);
    // Static because the request carries only its address, and the list goes on using it after
    // this method has returned.
    static KepDropListData listData;
    listData = {&listValues_, &listTexts_, nullptr, text_, back_};
    bool downward = true;
    const QRect rect = DropListRect(bass, bass->width() + 7, downward);
    // Cleared so that a list closed without reporting a value counts as no choice in
    // OnBassListReport.
    newBass_ = kNoPitch;
    KepDropOpen request;
    request.rect = rect;
    request.parent = window();
    request.ownerId = kBass;
    request.dropDown = downward;
    request.makeList = [](QWidget* holder, int itemHeight) { return CKepDropList::Make(holder, itemHeight); };
    request.select = true;
    // Without a bass this is kNoPitch, which is the value of the blank first entry.
    request.value = EventBass();
    request.font = &listFont_;
    request.listData = &listData;
    holder_->Open(request);
}

// Collects every chord tone from the bass up to 127, lowest first. Without a bass it starts at the
// lowest tone of the event as voiced. For a C major chord with bass 48 that gives 48, 52, 55, 60
// and so on. The result is empty if there is no starting pitch or the pattern has no tones.
void CRynPatternBar::FillInversionList(CRynPitchArray& pitches) const
{
    CVrxTraceScope trace(kFileId, 16);
    pitches.RemoveAll();
    const uint16_t classes = CRynPattern(pattern_).GetPitchClasses();
    int from = EventBass();
    if (from == kNoPitch) {
        CRynPitchArray voicing;
        VoiceEvent(voicing);
        from = voicing.IsEmpty() ? kNoPitch : voicing.GetLowest();
    }
    if (from == kNoPitch || classes == 0)
        return;
    for (int pitch = from; pitch <= 127; ++pitch) {
        if ((classes & (0x8000u >> (PitchToNote(pitch) - 1))) != 0)
            pitches.Add(uint8_t(pitch));
    }
}

// Opens the list of chord tones with those of the explicit voicing ticked. It keeps two copies of
// that voicing: oldVoicing_ to compare with and newVoicing_ to follow the ticks.
void CRynPatternBar::OpenInversionList()
{
    CVrxTraceScope trace(kFileId, 17);
    CKepDropCtrl* inversion = Drop(kInversion);
    if (holder_ == nullptr || holder_->IsOpen() || inversion == nullptr || !chord_ || event_ == nullptr)
        return;
    FillInversionList(listPitches_);
    // Stays empty when the chord has no explicit voicing, so nothing is ticked.
    oldVoicing_.RemoveAll();
    if (HasExplicitVoicing())
        oldVoicing_.SetBytes(event_->GetDataArray());
    // Both start equal, so closing the list untouched is seen as no change.
    newVoicing_.Copy(oldVoicing_);
    static RynPitchListFill fill;
    // The fill data is static and keeps its last contents, so it is reset before the fields for
    // this opening are set.
    fill = RynPitchListFill{};
    fill.pitches = &listPitches_;
    fill.root = rootName_ != 0 ? rootName_ : DefaultSpelling();
    fill.formula = PatternFormula();
    fill.insertAtTop = true;
    fill.textColor = text_;
    fill.background = back_;
    fill.ticked = &oldVoicing_;
    // The list reaches seven tenths of the control's width: it only needs room for a pitch name.
    bool downward = true;
    const QRect rect = DropListRect(inversion, inversion->width() * 7 / 10 + 2, downward);
    KepDropOpen request;
    request.rect = rect;
    request.parent = window();
    request.ownerId = kInversion;
    request.dropDown = downward;
    request.makeList = [](QWidget* holder, int itemHeight) { return CRynPitchListBox::Make(holder, itemHeight); };
    request.select = true;
    request.font = &listFont_;
    request.listData = &fill;
    holder_->Open(request);
    // The list is only as wide as a pitch name; it opens on the voicing's lowest tone.
    if (auto* list = dynamic_cast<CRynPitchListBox*>(holder_->GetList())) {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Becomes -1 for an empty voicing or a tone that is not listed, and the list then keeps
        // its own scroll position.
        const int lowest = oldVoicing_.IsEmpty() ? -1 : list->FindItemData(-1, oldVoicing_.GetLowest());
        if (lowest >= 0)
            list->scrollToItem(list->item(lowest), QAbstractItemView::PositionAtBottom);
    }
}

// Handles both stages of the inversion list. Each value report updates newVoicing_ and the field's
// text while the list is open; the closing reports then decide whether the parent hears of it.
void CRynPatternBar::OnInversionListReport(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 18);
    if (code == KEP_DH_VALUE) {
        auto* list = dynamic_cast<CRynPitchListBox*>(holder_->GetList());
        if (holder_->IsCancelling() || list == nullptr) {
            // Taking back the old voicing makes the closing report find no change, so a cancelled
            // list notifies nobody.
            newVoicing_.Copy(oldVoicing_);
            return;
        }
        CRynPitchArray checked;
        list->GetChecked(checked);
        // Plays the first ticked pitch that was not in the voicing before. This must come before
        // newVoicing_ is overwritten below; unticking a pitch plays nothing.
        for (int i = 0; i < checked.GetCount(); ++i) {
            if (newVoicing_.Find(checked.GetAt(i)) < 0) {
                AuditionPitch(checked.GetAt(i));
                break;
            }
        }
        newVoicing_.Copy(checked);
        const uint16_t root = rootName_ != 0 ? rootName_ : DefaultSpelling();
        Drop(kInversion)->SetText(" " + newVoicing_.GetNoteText(PatternFormula(), root, Preference(),
                                                                GeneralItem(kItemDegreeMode, 0),
                                                                GeneralItem(kItemLowerCase, 0) != 0, true));
        return;
    }
    // Only a committed choice takes the focus back to the field; a plain close leaves it alone.
    if (code == KEP_DH_COMMITTED)
        Drop(kInversion)->setFocus();
    if (newVoicing_.IsEmpty() || newVoicing_.IsEqual(oldVoicing_)) {
        // The field has been showing the ticked notes, so its text is built again from the
        // unchanged event.
        UpdateControls();
        return;
    }
    if (context_ && newVoicing_.GetCount() != context_->GetVoiceCount()) {
        // A voicing of another size is voiced again so that the chord keeps its voices.
        CKepEventKernel chord;
        // The ticked notes go into a copy of the chord, and a copy of the context voices it, so
        // neither the song's event nor context_ changes.
        chord.Copy(*event_);
        chord.SetDataArray(newVoicing_.GetByteArray());
        CRynInverter copy;
        copy.Copy(*context_);
        copy.VoiceChord(&chord);
        newVoicing_.Copy(copy.GetVoicing());
    }
    KepNotifyParent(this, kVoicingChanged);
}

// Plays one pitch as feedback while notes are ticked. It stays silent without an application, with
// sound for actions off, without a MIDI output or without sound settings.
void CRynPatternBar::AuditionPitch(uint8_t pitch) const
{
    CVrxTraceScope trace(kFileId, 19);
    CRynApp* app = GetRynApp();
    if (app == nullptr || !app->GetSoundAction() || !app->HasMidiOut(false))
        return;
    const CRynConfigManager* store = app->GetMusicConfig();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    if (sound == nullptr)
        return;
    // A one-pitch chord with the chord part's own set-up, on its channel.
    CKepEventState setup;
    // Has to come before the compile step, which uses the set-up fetched here.
    const uint8_t channel = app->GetPartChannel(trackId_, &setup);
    CRynMusicTrack track;
    CRynSampleCompiler(&track).CompileChord(&setup, {int(pitch)}, *sound);
    const CRynMusicTrack* tracks[] = {&track};
    // MIDI channels run from 0 to 15; for any other value no channel is passed.
    app->PlayEvents(1, tracks, channel < 16 ? &channel : nullptr, true, 0xFFFF);
}

// Handles both stages of the bass list: a value report only previews the choice in the field, and
// closing reports it to the parent if it differs from the event's bass. Choosing the blank entry
// does not remove the bass, because kNoPitch is not reported from here; the Set Bass button does
// that.
void CRynPatternBar::OnBassListReport(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 20);
    if (code == KEP_DH_VALUE) {
        newBass_ = uint8_t(holder_->GetValue());
        // A value that is not in the list leaves the field's text as it was.
        const auto at = std::find(listValues_.begin(), listValues_.end(), int32_t(newBass_));
        if (at != listValues_.end())
            Drop(kBass)->SetText(listTexts_[size_t(at - listValues_.begin())]);
        return;
    }
    if (code == KEP_DH_COMMITTED)
        Drop(kBass)->setFocus();
    // An unchanged or emptied choice reports nothing.
    if (newBass_ != EventBass() && newBass_ != kNoPitch)
        KepNotifyParent(this, kBassChanged);
    else
        UpdateControls();
}

// The size is the full template whatever the arguments; narrower bars are dealt with in
// ArrangeControls.
KepSize CRynPatternBar::CalcFixedLayout(bool, bool) const
{
    CVrxTraceScope trace(kFileId, 21);
    return MapDialogUnits(kTemplateSize);
}

// Null when the child does not exist yet or is not a button.
CKepButton* CRynPatternBar::Button(int id) const
{
    CVrxTraceScope trace(kFileId, 22);
    return dynamic_cast<CKepButton*>(KepGetDlgItem(this, id));
}

CKepDropCtrl* CRynPatternBar::Drop(int id) const
{
    CVrxTraceScope trace(kFileId, 23);
    return dynamic_cast<CKepDropCtrl*>(KepGetDlgItem(this, id));
}

// Switches the bar to another cell. The track id comes first because the help topic, the default
// formulas and the check of the event type all depend on chord_. The voicing context is copied,
// but the event and formulas are kept as pointers and must stay valid until the next call.
void CRynPatternBar::SetEvent(const CKepEventKernel* event, uint16_t trackId, bool repeatCell, bool readOnly,
                              const CRynInverter* voicingContext, const CRynFormulaSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 24);
    trackId_ = trackId;
    // The high byte of the track id gives the kind: 0x0103 is a chord track and 0x0203 is not.
    chord_ = (trackId >> 8) == 1;
    // Chord and scale patterns have help topics of their own.
    SetHelp(8477, chord_ ? 1 : 0);
    repeat_ = repeatCell;
    readOnly_ = readOnly;
    if (voicingContext == nullptr) {
        context_.reset();
    } else {
        if (!context_)
            context_ = std::make_unique<CRynInverter>();
        context_->Copy(*voicingContext);
    }
    formulas_ = formulas;
    // Without formulas from the caller, the application's active set for this kind of track is
    // used.
    if (formulas_ == nullptr)
        if (CRynApp* app = GetRynApp())
            formulas_ = app->GetActiveFormulas(chord_);
    // A chord track's cells hold chord events and a scale track's scale events.
    event_ = event;
    // An event of the wrong kind is treated as no event, because its bytes would be read with the
    // wrong layout.
    if (event_ != nullptr && event_->GetType() != (chord_ ? kChordKind : kScaleKind)) {
        AssertFail(197);
        event_ = nullptr;
    }
    // Drops proposals made for the previous cell, so the parent cannot fetch them for this one.
    newRootName_ = 0;
    newBass_ = kNoPitch;
    newVoicing_.RemoveAll();
    // Cached together with the root name, as the display and list methods work from these two;
    // both are 0 without an event.
    pattern_ = event_ != nullptr ? event_->GetDword(0) : 0;
    rootName_ = event_ != nullptr ? EventRootName() : 0;
    UpdateBarColors();
    UpdateControls();
    update();
}

// The event's explicit root name, or 0 when it has none and the default spelling applies. It reads
// event_ directly, so callers must have checked it.
uint16_t CRynPatternBar::EventRootName() const
{
    CVrxTraceScope trace(kFileId, 25);
    const uint16_t code = uint16_t(UnpackRootCode(event_->GetWord(1)));
    return IsNoNote(code) ? 0 : code;
}

// Gives kNoPitch for a scale or a missing event too, so callers need no separate test.
uint8_t CRynPatternBar::EventBass() const
{
    CVrxTraceScope trace(kFileId, 26);
    return event_ != nullptr && chord_ ? event_->GetByte(2) : kNoPitch;
}

// A chord carries an explicit voicing when its data array is not empty; the array holds one byte
// per pitch.
bool CRynPatternBar::HasExplicitVoicing() const
{
    CVrxTraceScope trace(kFileId, 27);
    return event_ != nullptr && chord_ && event_->GetDataSize() > 0;
}

// The spelling used when the event names no root itself, following the user's note name
// preference; 0 when the pattern has no root.
uint16_t CRynPatternBar::DefaultSpelling() const
{
    CVrxTraceScope trace(kFileId, 28);
    const int root = CRynPattern(pattern_).GetRoot();
    return root == 0 ? 0 : SpellNote(root, Preference());
}

// Works out how the chord sounds at its place in the song by voicing it from a copy of the
// context, which leaves context_ ready for the next call. The result is empty without a context or
// for anything but a chord.
void CRynPatternBar::VoiceEvent(CRynPitchArray& voicing) const
{
    CVrxTraceScope trace(kFileId, 29);
    voicing.RemoveAll();
    if (!context_ || event_ == nullptr || !chord_)
        return;
    CRynInverter copy;
    copy.Copy(*context_);
    // A repeated cell, or a chord with neither pattern nor pitches, adds nothing new, so the
    // context's own voicing is taken as it stands.
    if (!repeat_ && (pattern_ != 0 || event_->GetDataSize() > 0))
        copy.VoiceChord(event_);
    voicing.Copy(copy.GetVoicing());
}

// Takes the chord or scale colours from the display settings, with the system's window colours as
// fallback. The lists opened later use the same text_ and back_. Controls that do not exist are
// skipped, so it can run before Create.
void CRynPatternBar::UpdateBarColors()
{
    CVrxTraceScope trace(kFileId, 30);
    text_ = DisplayColour(chord_ ? 203 : 207, KepGetSysColor(COLOR_WINDOWTEXT));
    back_ = DisplayColour(chord_ ? 202 : 206, KepGetSysColor(COLOR_WINDOW));
    for (int id : {kRootName, kBass, kInversion}) {
        if (CKepDropCtrl* drop = Drop(id)) {
            drop->SetColors(0, text_, back_, KepGetSysColor(COLOR_HIGHLIGHTTEXT), KepGetSysColor(COLOR_HIGHLIGHT));
            drop->update();
        }
    }
    for (int id : {kSetRootName, kSetBass, kSetInversion, kCustomInversion})
        if (CKepButton* button = Button(id))
            button->update();
}

// A hidden bar is left alone; SetEvent fetches the colours again whenever it is called.
void CRynPatternBar::OnSettingsChanged()
{
    CVrxTraceScope trace(kFileId, 31);
    if (isVisible())
        UpdateBarColors();
}

// Rebuilds texts, ticks and enabled states from the event, which also discards any preview left by
// a list. There are three cases: a scale or no event, where bass and inversion are off; a custom
// voicing, with pitches but no bass; and every other chord.
void CRynPatternBar::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 32);
    CKepButton* setRoot = Button(kSetRootName);
    // Before Create there are no controls to update, and this first one stands for them all.
    if (setRoot == nullptr)
        return;
    const CRynPattern pattern(pattern_);
    const int root = pattern.GetRoot();
    const bool explicitName = rootName_ != 0;
    // A natural note offers no choice of name, so the button that fixes the name is only enabled
    // for the other roots.
    const bool natural = root == 0 || IsNaturalNote(root);
    setRoot->setEnabled(!natural && !readOnly_);
    setRoot->SetCheck(explicitName);
    CKepDropCtrl* rootCtrl = Drop(kRootName);
    rootCtrl->setEnabled(explicitName && !readOnly_);
    const uint16_t shown = explicitName ? rootName_ : DefaultSpelling();
    rootCtrl->SetText(root == 0 && !explicitName ? std::string() : " " + GetNoteName(shown));
    Button(kCustomInversion)->setEnabled(chord_ && !readOnly_);

    CKepButton* setBass = Button(kSetBass);
    CKepDropCtrl* bass = Drop(kBass);
    CKepButton* setInversion = Button(kSetInversion);
    CKepDropCtrl* inversion = Drop(kInversion);
    if (!chord_ || event_ == nullptr) {
        for (CKepButton* b : {setBass, setInversion}) {
            b->setEnabled(false);
            b->SetCheck(false);
        }
        for (CKepDropCtrl* d : {bass, inversion}) {
            d->setEnabled(false);
            d->SetText("");
        }
        return;
    }
    const uint16_t preference = Preference();
    const int mode = GeneralItem(kItemDegreeMode, 0);
    const bool lower = GeneralItem(kItemLowerCase, 0) != 0;
    const uint16_t nameRoot = explicitName ? rootName_ : DefaultSpelling();
    const uint8_t eventBass = EventBass();
    // Explicit pitches together with no bass are what marks a custom voicing.
    if (HasExplicitVoicing() && eventBass == kNoPitch) {
        // A custom voicing: no bass and no inversion of its own.
        setBass->setEnabled(pattern_ != 0 && !readOnly_);
        setBass->SetCheck(false);
        bass->setEnabled(!readOnly_);
        bass->SetText("");
        setInversion->setEnabled(false);
        setInversion->SetCheck(false);
        inversion->setEnabled(false);
    } else {
        CRynInverter copy;
        if (context_)
            copy.Copy(*context_);
        // The same condition as in VoiceEvent. The inverter itself is needed here, because it also
        // builds the bass and inversion texts.
        if (context_ && !repeat_ && (pattern_ != 0 || event_->GetDataSize() > 0))
            copy.VoiceChord(event_);
        setBass->setEnabled(!readOnly_);
        setBass->SetCheck(eventBass != kNoPitch);
        bass->setEnabled(eventBass != kNoPitch && !readOnly_);
        bass->SetText(" " + copy.GetBassText(pattern_, nameRoot, preference, mode, lower));
        setInversion->setEnabled(!readOnly_);
        setInversion->SetCheck(HasExplicitVoicing());
        inversion->setEnabled(HasExplicitVoicing() && !readOnly_);
        // Explicit pitches are written by the last block, which also serves the custom voicing
        // above.
        if (!HasExplicitVoicing())
            inversion->SetText(" " + copy.GetVoicingText(pattern_, nameRoot, preference, mode, lower));
    }
    if (HasExplicitVoicing()) {
        CRynPitchArray pitches;
        pitches.SetBytes(event_->GetDataArray());
        inversion->SetText(" " + pitches.GetNoteText(PatternFormula(), nameRoot, preference, mode, lower, true));
    }
}

void CRynPatternBar::Notify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 33);
    KepPostNotify(this, code);
}

// Proposes the next chord tone above or below the bass and returns true once the parent is
// notified. Without a bass it steps from the lowest tone of the voicing. If there is no tone left
// between 12 and 84, or nothing to start from, it beeps and returns false.
bool CRynPatternBar::StepBass(bool up)
{
    CVrxTraceScope trace(kFileId, 34);
    if (!chord_) {
        AssertFail(264);
        return false;
    }
    if (event_ == nullptr)
        return false;
    int from = EventBass();
    if (from == kNoPitch) {
        CRynPitchArray voicing;
        VoiceEvent(voicing);
        from = voicing.IsEmpty() ? kNoPitch : voicing.GetLowest();
    }
    // The value 128 means no step is possible, whether the search failed or there was no starting
    // pitch.
    const int to = from != kNoPitch ? CRynPattern(pattern_).FindNextPitch(from, up, kLowestBass, kHighestBass) : 128;
    if (to < 128) {
        newBass_ = uint8_t(to);
        Notify(kBassChanged);
        return true;
    }
    QApplication::beep();
    return false;
}

// Lets the dialog edit the voicing and leaves the result in newVoicing_. The dialog's answer
// decides whether the parent hears of a custom voicing or an ordinary changed one; cancelling
// reports nothing.
void CRynPatternBar::OnCustomInversion()
{
    CVrxTraceScope trace(kFileId, 35);
    CRynCustomInversionDlg dialog(this);
    dialog.Setup(event_, context_.get(), text_, back_, formulas_);
    if (dialog.DoModal() != IDOK)
        return;
    const bool custom = dialog.GetResult(newVoicing_);
    Notify(custom ? kCustomVoicing : kVoicingChanged);
}

// Turns clicks and list reports into proposals for the parent. In a read-only bar everything goes
// to the base class, so no proposal starts here.
bool CRynPatternBar::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 36);
    if (readOnly_)
        return CKepDialogBar::OnCommand(id, code, lParam);
    // The holder reports under the id of the field that opened it, so only the code tells a list
    // report from a press on the field. These tests therefore come before the switch.
    if (holder_ != nullptr && id == kBass && (code == KEP_DH_VALUE || code == KEP_DH_CLOSED || code == KEP_DH_COMMITTED)) {
        OnBassListReport(code);
        return true;
    }
    if (holder_ != nullptr && id == kInversion
        && (code == KEP_DH_VALUE || code == KEP_DH_CLOSED || code == KEP_DH_COMMITTED)) {
        OnInversionListReport(code);
        return true;
    }
    switch (id) {
    case kInversion:
        // Pressing the field opens the list and releasing moves the focus into it, so the release
        // must not open it again.
        if (code == KEP_DC_DROPDOWN && !holder_->IsOpen())
            OpenInversionList();
        else if (code == KEP_DC_DROPRELEASE && holder_->IsOpen())
            holder_->FocusList();
        else
            break;
        return true;
    case kBass:
        if (code == KEP_DC_DROPDOWN && !holder_->IsOpen())
            OpenBassList();
        else if (code == KEP_DC_DROPRELEASE && holder_->IsOpen())
            holder_->FocusList();
        else
            break;
        return true;
    case kSetRootName:
        if (code != BN_CLICKED || event_ == nullptr)
            break;
        // Toggles: without an explicit name the default spelling becomes one, and an existing name
        // is replaced by 0, which removes it.
        newRootName_ = rootName_ == 0 ? DefaultSpelling() : 0;
        Notify(kRootNameChanged);
        return true;
    case kRootName:
        if (code != KEP_DC_DROPRELEASE || rootName_ == 0)
            break;
        // The root name has no list. A click on the field respells the explicit name instead, and
        // the sign of its accidentals selects the direction.
        newRootName_ = RespellNote(rootName_, GetAccidentals(rootName_) < 0);
        Notify(kRootNameChanged);
        return true;
    case kSetBass:
        if (code != BN_CLICKED || event_ == nullptr)
            break;
        // Only a chord has a bass: the button is disabled on scale cells.
        if (!chord_) {
            AssertFail(808);
            break;
        }
        // Toggles the bass: a chord without one gets the lowest tone it sounds with now, and an
        // existing one is removed by reporting kNoPitch.
        if (EventBass() == kNoPitch) {
            CRynPitchArray voicing;
            VoiceEvent(voicing);
            newBass_ = voicing.IsEmpty() ? kNoPitch : voicing.GetLowest();
        } else {
            newBass_ = kNoPitch;
        }
        Notify(kBassChanged);
        return true;
    case kSetInversion:
        if (code != BN_CLICKED || event_ == nullptr)
            break;
        if (!chord_) {
            AssertFail(983);
            break;
        }
        // Toggles the explicit voicing: an empty proposal removes it, and otherwise the voicing
        // the chord has now is fixed as its own.
        if (HasExplicitVoicing())
            newVoicing_.RemoveAll();
        else
            VoiceEvent(newVoicing_);
        Notify(kVoicingChanged);
        return true;
    case kCustomInversion:
        if (code != BN_CLICKED || !chord_ || event_ == nullptr)
            break;
        OnCustomInversion();
        return true;
    default:
        break;
    }
    return CKepDialogBar::OnCommand(id, code, lParam);
}

// Draws the frames around the fields after the base class has painted, so that its background does
// not cover them.
void CRynPatternBar::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 37);
    CKepDialogBar::OnDraw(dc);
    // The fields that take a value get edit frames; a scale has no bass or inversion of its
    // own, so those two only get a plain line around them.
    constexpr int kBarSchemeItem = 108;
    constexpr uint16_t kPlainLineElement = 30;
    const uint16_t scheme = uint16_t(GeneralItem(kBarSchemeItem, 1));
    CKepThemeXP theme;
    if (chord_) {
        theme.DrawEditFramesAroundItems(dc, scheme, this, {kRootName, kBass, kInversion}, 1);
        return;
    }
    theme.DrawEditFramesAroundItems(dc, scheme, this, {kRootName}, 1);
    const KepBrush line = KepBrush::Solid(theme.GetSchemeColor(kPlainLineElement, scheme));
    for (int id : {kBass, kInversion}) {
        const QWidget* item = KepGetDlgItem(this, id);
        if (item == nullptr || !item->isVisible())
            continue;
        const QPoint origin = item->mapTo(this, QPoint(0, 0));
        // The frame lies one pixel outside the field, where the child control does not paint over
        // it. A field at 10, 3 of size 40 by 20 gets the rectangle from 9, 2 to 51, 24.
        dc.FrameRect({origin.x() - 1, origin.y() - 1, origin.x() + item->width() + 1, origin.y() + item->height() + 1},
                     line);
    }
}
