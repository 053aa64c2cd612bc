/*
 * Edits sound settings one element at a time, together with the action, chord style and reverb
 * that belong to no single element. ShowElement loads the element named by current_ into the
 * controls and SaveElement writes it back, so current_ must match what the controls show. Changes
 * in the controls only mark the page modified; values are stored when another element is picked,
 * the page is left or applied, or a test starts. OnSetActive asks the sheet for the display
 * options and relabels what depends on them. A test plays from the settings, not from the
 * controls.
 */
#include "music/optionpages/RynSoundPage.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/app/MidiListFill.h"
#include "music/app/RynUiText.h"
#include "music/basics/MusicValueTypes.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/services/RynDefineManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/tracks/RynMidiTextMap.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace {
constexpr uint16_t kFileId = 5302;
constexpr int kStringBpm = 10265;
constexpr int kStringMs = 10264;
constexpr int kStringSeconds = 10263;
constexpr int kStringStyles = 10274;
constexpr int kStringVoice = 10259;
constexpr int kMsgPending = 10324;
constexpr WPARAM kAskPending = 1010;
constexpr WPARAM kAskNumbering = 1011;
constexpr WPARAM kAskPercent = 1012;
constexpr WPARAM kAskDefinition = 1013;
constexpr WPARAM kAskPitchNames = 1014;
constexpr WPARAM kAskLowerOctaves = 1015;
constexpr uint16_t kTutorialSound = 108;
constexpr uint16_t kTutorialSample = 0; // the tutorial library's sound the element sounds like
constexpr int kElementsHeading = 11495;
constexpr int kPreviewVoice = 0;
constexpr int kPreviewOctave = 5;

// The properties an element may own, each with its label and control.
struct Property {
    uint16_t field;
    int label;
    int control;
};
// The level is missing here because it uses a slider and a text instead of a combo box;
// ShowElement and SaveElement treat it separately.
constexpr Property kProperties[] = {
    {CRynSoundElement::kVoice, CRynSoundPage::kVoiceLabel, CRynSoundPage::kVoice},
    {CRynSoundElement::kTiming, CRynSoundPage::kTimingLabel, CRynSoundPage::kTiming},
    {CRynSoundElement::kDuration, CRynSoundPage::kDurationLabel, CRynSoundPage::kDuration},
    {CRynSoundElement::kPitch, CRynSoundPage::kPitchLabel, CRynSoundPage::kPitch},
    {CRynSoundElement::kOctave, CRynSoundPage::kOctaveLabel, CRynSoundPage::kOctave},
};

uint16_t OwnedFields(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 4);
    const RynSoundElementDefinition* def = RynGetSoundElementDef(id);
    // An id without a definition owns no fields, so nothing can be edited or saved for it.
    return def != nullptr ? def->mask : 0;
}

int ValueOf(const CRynSoundElement& element, uint16_t field)
{
    CVrxTraceScope trace(kFileId, 5);
    switch (field) {
    case CRynSoundElement::kVoice:
        return element.voice;
    case CRynSoundElement::kTiming:
        return element.timing;
    case CRynSoundElement::kDuration:
        return element.duration;
    case CRynSoundElement::kPitch:
        return element.pitch;
    case CRynSoundElement::kOctave:
        return element.octave;
    default:
        // The level is the default answer, so a new property without its own case would be read as
        // the level.
        return element.level;
    }
}
} // namespace

CRynSoundPage::CRynSoundPage(CRynSoundSettings* settings, bool hideChordStyle)
    : CKepPropertyPage(kDialogId, 0)
    , settings_(settings)
    , hideChordStyle_(hideChordStyle)
{
}

// Elements 102 and 103 borrow from 101, and 106 and 107 from 105. ShowElement uses the link to
// display values for fields the element does not own itself. The answer 0 means there is no link.
uint16_t CRynSoundPage::GetLinkedElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 6);
    switch (id) {
    case 102:
    case 103:
        return 101;
    case 106:
    case 107:
        return 105;
    default:
        return 0;
    }
}

QComboBox* CRynSoundPage::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 7);
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

bool CRynSoundPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    // The program's own picture button.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(this, buttons, {kTest}, {5385}, 16, 16);
    AddToolTips({kTest});
    if (auto* heading = qobject_cast<QLabel*>(GetDlgItem(kElementsHeading))) {
        const KepColor group = CKepThemeXP().GetGroupTextColor();
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, QColor(int(KepRed(group)), int(KepGreen(group)), int(KepBlue(group))));
        heading->setPalette(palette);
    }
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements))) {
        const QSignalBlocker quiet(list);
        for (int i = 0; i < RynSoundElementCount(); ++i) {
            const uint16_t id = RynSoundElementId(i);
            auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(" " + RynSoundElementName(id))));
            // The id travels with the item, so selecting a row finds its element without relying
            // on the row number.
            item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(id));
            list->addItem(item);
        }
    }
    for (int i = 0; i < 3; ++i)
        RynUiAddItem(Combo(kChordStyle), " " + RynUiField(kStringStyles, size_t(i)), i);
    // The row is a tenth of the percentage: 30 % sits in row 3. RefreshAll divides by 10 and
    // SaveControls multiplies by 10, so both depend on these steps.
    for (int i = 0; i <= 10; ++i)
        RynUiAddItem(Combo(kReverb), " " + std::to_string(i * 10) + "%", i * 10);
    FillVoices();
    for (int i = 0; i <= 13; ++i)
        RynUiAddItem(Combo(kTiming), " " + VrxFormatText(RynUiString(kStringBpm), {RynTimingStepRate(i)}), i);
    for (int i = 0; i <= 6; ++i) {
        // From one second on, the text takes whole seconds and tenths, cut off and not rounded:
        // 1250 ms gives 1 and 2.
        const int ms = RynDurationStepMs(i);
        const std::string text = ms < 1000 ? VrxFormatText(RynUiString(kStringMs), {ms})
                                           : VrxFormatText(RynUiString(kStringSeconds), {ms / 1000, ms % 1000 / 100});
        RynUiAddItem(Combo(kDuration), " " + text, i);
    }
    FillPitches();
    // The first row is octave 2, so row and octave differ by 2 in ShowElement and SaveElement.
    for (int octave = 2; octave <= 7; ++octave)
        RynUiAddItem(Combo(kOctave), " " + std::to_string(octave), octave);
    slider_ = new CKepSliderCtrl;
    if (!slider_->CreateFromItem(this, kLevel)) {
        // A slider that could not be created leaves slider_ null, which is why it is tested before
        // each later use.
        delete slider_;
        slider_ = nullptr;
    } else {
        slider_->SetRange(0, 127, 1);
    }
    // The combo is hidden but stays filled, because RefreshAll and SaveControls still carry the
    // chord style through it.
    if (hideChordStyle_) {
        GetDlgItem(kChordStyle)->hide();
        GetDlgItem(kChordStyleLabel)->hide();
    }
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements)); list != nullptr && list->count() > 0) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(0);
        // Signals are blocked here, so the selection brings no command and current_ has to be set
        // by hand before RefreshAll shows it.
        current_ = static_cast<uint16_t>(list->item(0)->data(Qt::UserRole).toLongLong());
    }
    RefreshAll();
    return true;
}

void CRynSoundPage::FillVoices()
{
    CVrxTraceScope trace(kFileId, 8);
    QComboBox* voices = Combo(kVoice);
    if (voices == nullptr)
        return;
    CRynMidiTextMap names;
    // Without an application or a matching definition the name map stays empty and the voices are
    // listed by number without a name.
    if (const CRynApp* app = GetRynApp()) {
        if (const CRynDefineDevice* device = app->FindInstrumentDefinition(voiceDefinition_))
            device->GetPatchNames(names, 0);
    }
    // The row can be restored after the refill because the same 128 programs return in the same
    // order; only their labels differ.
    const int selected = voices->currentIndex();
    const QSignalBlocker quiet(voices);
    voices->clear();
    for (int program = 0; program < 128; ++program) {
        // Numbering from 1 shifts the label only: program 0 is shown as 1 but keeps row 0 and data
        // 0. ShowElement and SaveElement rely on the row being the program.
        const int shown = program + (numbering_ == 1 ? 1 : 0);
        RynUiAddItem(voices, " " + VrxFormatText(RynUiString(kStringVoice), {shown, names.GetNameOrEmpty(program)}),
                        program);
    }
    voices->setCurrentIndex(selected);
    voicesFilled_ = true;
}

void CRynSoundPage::FillPitches()
{
    CVrxTraceScope trace(kFileId, 9);
    QComboBox* pitches = Combo(kPitch);
    if (pitches == nullptr)
        return;
    // Restoring by row keeps the pitch only as long as the fill lists the same notes in the same
    // order under each naming.
    const int selected = pitches->currentIndex();
    const QSignalBlocker quiet(pitches);
    FillNoteList(pitches, uint16_t(pitchNaming_), pitchLower_ != 0, false);
    pitches->setCurrentIndex(selected);
}

bool CRynSoundPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 10);
    pending_ = SendToSheet(kAskPending, 0) != 0;
    // Nonzero answers are reduced to 1, so that two different nonzero values are not taken for a
    // change.
    const int percent = SendToSheet(kAskPercent, 0) != 0 ? 1 : 0;
    const int numbering = SendToSheet(kAskNumbering, 0) != 0 ? 1 : 0;
    const int naming = static_cast<int>(SendToSheet(kAskPitchNames, 0));
    const int lower = static_cast<int>(SendToSheet(kAskLowerOctaves, 0));
    // The sheet writes the definition name into the text whose address it is given.
    std::string definition;
    SendToSheet(kAskDefinition, reinterpret_cast<LPARAM>(&definition));
    // The comparisons must come before the members are overwritten below. The numbering counts for
    // both the level text and the voice list.
    const bool levelChanged = percent != percent_ || numbering != numbering_;
    const bool voicesChanged = definition != voiceDefinition_ || numbering != numbering_;
    const bool pitchesChanged = naming != pitchNaming_ || lower != pitchLower_;
    percent_ = percent;
    numbering_ = numbering;
    voiceDefinition_ = definition;
    pitchNaming_ = naming;
    pitchLower_ = lower;
    // The options are stored even without a window, so OnInitDialog fills the lists with them
    // later.
    if (HasWindow()) {
        // Passing the slider's own position back rewrites the text in the new style without moving
        // the slider.
        if (levelChanged && slider_ != nullptr)
            ShowLevel(slider_->GetPos());
        if (voicesChanged)
            FillVoices();
        if (pitchesChanged)
            FillPitches();
    }
    // The page is always ready to be shown; the sheet's buttons stay as they are.
    return true;
}

// Each property is in one of three states. One the element owns is shown and editable; one owned
// only by the linked element shows that element's value in a disabled control; one that neither
// owns is blank and disabled. For example, 102 can show a value of 101 but not change it.
void CRynSoundPage::ShowElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynSoundElement* element = settings_->GetElement(id);
    if (element == nullptr)
        return;
    const uint16_t owned = OwnedFields(id);
    const uint16_t linkId = GetLinkedElement(id);
    const CRynSoundElement* link = linkId != 0 ? settings_->GetElement(linkId) : nullptr;
    const uint16_t lent = link != nullptr ? OwnedFields(linkId) : 0;
    for (const Property& property : kProperties) {
        const bool own = (owned & property.field) != 0;
        // The element's own field wins, even when the linked element has the same one.
        const bool shared = !own && (lent & property.field) != 0;
        GetDlgItem(property.label)->setEnabled(own || shared);
        QComboBox* control = Combo(property.control);
        control->setEnabled(own);
        const CRynSoundElement* source = own ? element : shared ? link : nullptr;
        if (source == nullptr) {
            control->setCurrentIndex(-1);
            continue;
        }
        const int value = ValueOf(*source, property.field);
        // Octave 5 selects row 3, as the list starts at 2. The pitch is found by item data, and
        // for the other properties the value itself is the row.
        if (property.field == CRynSoundElement::kOctave)
            control->setCurrentIndex(value - 2);
        else if (property.field == CRynSoundElement::kPitch)
            ComboBoxSelectByData(control, value);
        else
            control->setCurrentIndex(value);
    }
    const bool ownLevel = (owned & CRynSoundElement::kLevel) != 0;
    const bool sharedLevel = !ownLevel && (lent & CRynSoundElement::kLevel) != 0;
    GetDlgItem(kLevelLabel)->setEnabled(ownLevel || sharedLevel);
    GetDlgItem(kLevelText)->setEnabled(ownLevel);
    if (slider_ != nullptr) {
        slider_->setEnabled(ownLevel);
        // Navy while the element owns its level, the shadow colour while it shows another's; the
        // track is marked in tenths by ticks 80 % long in the face's own tick colour.
        const KepColor track = ownLevel ? GetStandardColor(1) : KepGetSysColor(COLOR_BTNSHADOW);
        slider_->SetLook(100, 500, track, 10, 80, 0xFFFFFFFF, false);
    }
    // A level that neither element owns is shown as 0.
    ShowLevel(ownLevel ? element->level : sharedLevel ? link->level : 0);
}

void CRynSoundPage::ShowLevel(int level)
{
    CVrxTraceScope trace(kFileId, 11);
    if (slider_ != nullptr)
        slider_->SetPos(level);
    // In percent mode the level is held within 0 to 127 before conversion. Otherwise it appears in
    // brackets and follows the numbering: level 100 reads [101] when counting from 1 and [100]
    // when not.
    const std::string text = percent_ == 1 ? std::to_string(VelocityToPercent(std::clamp(level, 0, 127))) + "%"
                                           : "[" + std::to_string(level + (numbering_ == 1 ? 1 : 0)) + "]";
    auto* label = qobject_cast<QLabel*>(GetDlgItem(kLevelText));
    // The label is touched only when its text differs; neighbouring slider positions can give the
    // same percentage.
    if (label != nullptr && RynUiControlText(label) != text)
        label->setText(QString::fromStdString(text));
}

void CRynSoundPage::SaveElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 12);
    CRynSoundElement* element = settings_->GetElement(id);
    if (element == nullptr || !HasWindow())
        return;
    // Only owned fields are written. The disabled controls may show values of the linked element,
    // which must not be copied into this one.
    const uint16_t owned = OwnedFields(id);
    // A combo without a selection reports -1, which is stored as 0.
    const auto index = [this](int control) { return std::max(Combo(control)->currentIndex(), 0); };
    if ((owned & CRynSoundElement::kVoice) != 0)
        element->voice = static_cast<uint8_t>(index(kVoice));
    if ((owned & CRynSoundElement::kTiming) != 0)
        element->timing = static_cast<uint16_t>(index(kTiming));
    if ((owned & CRynSoundElement::kDuration) != 0)
        element->duration = static_cast<uint16_t>(index(kDuration));
    // The pitch is read from item data, and the stored pitch is kept when nothing is selected.
    if ((owned & CRynSoundElement::kPitch) != 0)
        element->pitch = static_cast<uint8_t>(ComboBoxGetSelData(Combo(kPitch), element->pitch));
    // Row 0 is octave 2, so an empty selection also gives octave 2.
    if ((owned & CRynSoundElement::kOctave) != 0)
        element->octave = static_cast<uint8_t>(index(kOctave) + 2);
    if ((owned & CRynSoundElement::kLevel) != 0 && slider_ != nullptr)
        element->level = static_cast<uint8_t>(slider_->GetPos());
}

void CRynSoundPage::SaveControls()
{
    CVrxTraceScope trace(kFileId, 13);
    if (!HasWindow())
        return;
    settings_->action = qobject_cast<QAbstractButton*>(GetDlgItem(kAction))->isChecked();
    settings_->chordStyle = static_cast<uint16_t>(std::max(Combo(kChordStyle)->currentIndex(), 0));
    settings_->globalReverb = static_cast<uint16_t>(std::max(Combo(kReverb)->currentIndex(), 0) * 10);
    // The element on show is part of the page's state, so it is saved along with the shared
    // values.
    SaveElement(current_);
}

void CRynSoundPage::RefreshAll()
{
    CVrxTraceScope trace(kFileId, 14);
    qobject_cast<QAbstractButton*>(GetDlgItem(kAction))->setChecked(settings_->action);
    Combo(kChordStyle)->setCurrentIndex(settings_->chordStyle);
    // A value between the steps is shown as the lower one: 35 selects the row for 30 %.
    Combo(kReverb)->setCurrentIndex(settings_->globalReverb / 10);
    ShowElement(current_);
}

bool CRynSoundPage::HasOpenOutput(bool report) const
{
    CVrxTraceScope trace(kFileId, 15);
    CKepApp* app = KepGetApp();
    return app != nullptr && app->HasMidiOut(report);
}

void CRynSoundPage::PlayTest(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    // This element is played from the tutorial library's sample when that can be loaded, at the
    // element's level or at 100 if the settings have no such element.
    if (id == kTutorialSound) {
        const CRynSoundElement* element = settings_->GetElement(id);
        const int level = element != nullptr ? element->level : 100;
        if (PlayTutorialSound(level))
            return;
        // A library without the sample: a single held note at the element's level.
        compiler.CompileNote(nullptr, 72, 600, level);
    } else if (settings_->PlayElement(compiler, id, kPreviewVoice, kPreviewOctave) == 0) {
        // The compiler produced nothing for this element, so there is nothing to send to the
        // output.
        return;
    }
    const CRynMusicTrack* tracks[] = {&track};
    app->PlayEvents(1, tracks, nullptr, false, settings_->globalReverb);
}

bool CRynSoundPage::PlayTutorialSound(int level) const
{
    CVrxTraceScope trace(kFileId, 17);
    // Used below without a check; PlayTest has already returned when there is no application.
    CRynApp* app = GetRynApp();
    const CKepApp* owner = KepGetApp();
    // Holds a topic manager for this call only, when the application has none. Otherwise the
    // application's own is used and this stays empty.
    std::unique_ptr<CKepTopicManager> own;
    if (owner == nullptr || owner->GetTopicManager() == nullptr)
        own = std::make_unique<CKepTopicManager>();
    const CKepTopicManager& topics = own ? *own : *owner->GetTopicManager();
    auto stream = std::make_unique<CKepMidiStream>();
    // Spreads the 7-bit level over the 14-bit range: 127 * 129 is 16383, the largest 14-bit value,
    // and 100 becomes 12900.
    const auto volume = static_cast<uint16_t>((level & 0x7F) * 129);
    // The sound is loaded only if it is a note list. Failing either step answers false, which
    // makes PlayTest fall back to a compiled note.
    if (!topics.IsNoteListSound(kTutorialSample)
        || !topics.LoadSoundTrack(*stream, kTutorialSample, volume, uint16_t(settings_->globalReverb),
                                  app->GetPreviewChannel(0), app->GetPreviewChannel(1)))
        return false;
    // Once started or queued the application owns the stream.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0))
        stream.release();
    // True means the sample was loaded, even if the stream was not started. In that case the
    // unique_ptr deletes the stream, and PlayTest adds no note of its own.
    return true;
}

void CRynSoundPage::TestElement()
{
    CVrxTraceScope trace(kFileId, 3);
    // The flag was last fetched from the sheet in OnSetActive. While it is set, the user gets a
    // message instead of a test.
    if (pending_) {
        RynUiMessage(kMsgPending, {}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    if (!HasOpenOutput(true))
        return;
    // PlayTest reads the settings, so the controls are stored first. The edits therefore stay in
    // the settings object after the test, before the page is applied.
    SaveControls();
    PlayTest(current_);
}

bool CRynSoundPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 18);
    switch (id) {
    case kElements: {
        // The old element must be saved while current_ still names it; afterwards the controls are
        // loaded with the new one. Without a change there is nothing to save.
        if (IsModified())
            SaveElement(current_);
        const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements));
        // When no item is current, the page keeps showing the previous element.
        if (list != nullptr && list->currentItem() != nullptr) {
            current_ = static_cast<uint16_t>(list->currentItem()->data(Qt::UserRole).toLongLong());
            ShowElement(current_);
        }
        return true;
    }
    case kVoice:
    case kTiming:
    case kDuration:
    case kPitch:
    case kOctave:
    case kChordStyle:
    case kReverb:
    case kAction:
        // Nothing is stored yet; the new value stays in the control until SaveControls or
        // SaveElement reads it.
        SetModified(true);
        return true;
    case kLevel:
        // Only this notification updates the text and marks the page modified. Other codes from
        // the slider are accepted without effect.
        if (code == KEP_SN_CHANGING) {
            if (slider_ != nullptr)
                ShowLevel(slider_->GetPos());
            SetModified(true);
        }
        return true;
    case kTest:
        TestElement();
        return true;
    case kReset:
        settings_->ResetElement(current_);
        SetModified(true);
        RefreshAll();
        return true;
    case kResetAll:
        settings_->ResetDefaults();
        SetModified(true);
        // The controls must be reloaded after the reset, or the next SaveControls would write
        // their old values over the defaults.
        RefreshAll();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

bool CRynSoundPage::OnKillActive()
{
    CVrxTraceScope trace(kFileId, 19);
    // Stores the edits before the page is hidden, so the settings are up to date while another
    // page is active.
    SaveControls();
    return CKepPropertyPage::OnKillActive();
}

void CRynSoundPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 20);
    CKepPropertyPage::OnOK();
    // Must come before the command below, or the application would be told to apply settings that
    // lack the latest edits.
    SaveControls();
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), RYN_CMD_SOUND_APPLIED);
    // Allows tests again at once, without waiting for the next OnSetActive to ask the sheet.
    pending_ = false;
    SetModified(false);
}
