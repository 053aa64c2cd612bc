/*
 * Lets the user edit the set-up events of one part and hear the result. Attach copies the part's
 * settings into m_edited, OnInitDialog builds the controls and grid rows, and OnSetActive asks the
 * sheet for the test octave and the instrument definition before it loads the controls. Later
 * changes run the other way: SaveControls writes the controls back into m_edited, which the sheet
 * reads through GetPartSettings and which both tests play. Attach has to come before the window
 * opens, because the rows depend on its flags and on the events the settings hold.
 */
#include "music/songdialogs/RynPartSetupPage.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepKnobCtrl.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteNames.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/events/RynPartRecord.h"
#include "music/services/RynDefineDevice.h"
#include "music/settings/RynConfigManager.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynPartRangePage.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {
constexpr uint16_t kFileId = 2171;
}  // namespace

namespace {
constexpr int kItemPercent = 208;
constexpr int kItemFromOne = 209;
constexpr int kSustainText = 10275;
constexpr int kChangeText = 10262;
constexpr int kRepeatText = 10604;
constexpr int kEventNames = 10314;
constexpr int kCustomBankLabel = 10584;
constexpr int kBendFormat = 10471;
constexpr int kAllBanksText = 10329;
constexpr int kCustomBankText = 10444;
// Part kinds as they stand in the high byte of the track id; TestVoice chooses its sample by them
// and plays nothing for other kinds.
constexpr uint8_t kRhythm = 2;
constexpr uint8_t kMelody = 4;
constexpr uint8_t kDrum = 5;

// The music-event rows, in the grid's order: type, name index in the event names, maximum,
// left out in limited mode, disabled when protected.
struct EventRow {
    // Doubles as the grid row's id, by which LoadControls and SaveControls find the row again, so
    // it must not equal one of the fixed row ids 1 to 3.
    uint32_t type;
    int nameIndex;
    bool limitedOut;
    bool protectedOff;
};
constexpr EventRow kEventRows[] = {
    {RYN_MUSIC_REVERB, 3, false, false},       {RYN_MUSIC_CHORUS, 4, false, false},
    {RYN_MUSIC_SUSTAIN_MODE, 5, true, false},  {RYN_MUSIC_CHANGE_MODE, 6, true, true},
    {RYN_MUSIC_REPEAT_MODE, 7, true, true},    {RYN_MUSIC_BEND_LIMITS, 10, true, false},
};

CKepEventKernel MakeEvent(uint32_t type, int32_t value, int32_t second = 0)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepEventKernel kernel;
    kernel.SetType(type);
    kernel.SetWord(0, static_cast<uint16_t>(value));
    if (type == RYN_MUSIC_BEND_LIMITS)
        kernel.SetWord(1, static_cast<uint16_t>(second));
    return kernel;
}

void SetEventOf(CKepEventState& state, uint32_t type, int32_t value, int32_t second = 0)
{
    CVrxTraceScope trace(kFileId, 2);
    const CKepEventKernel kernel = MakeEvent(type, value, second);
    state.SetEvent(&kernel);
}

const CRynDefineDevice* Definition(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynApp* app = GetRynApp();
    return app != nullptr ? app->FindInstrumentDefinition(name) : nullptr;
}
} // namespace

CRynPartSetupPage::CRynPartSetupPage()
    : CKepPropertyPage(8460, 0)
{
    CVrxTraceScope trace(kFileId, 4);
    m_level = new CKepSliderCtrl;
    m_pan = new CKepKnobCtrl;
    m_grid = new CKepPropGridCtrl;
}

CRynPartSetupPage::~CRynPartSetupPage()
{
    CVrxTraceScope trace(kFileId, 5);
    // A control placed on the page has a Qt parent, which deletes it. One still without a parent,
    // as when the window was not opened, has to be deleted here.
    for (QWidget* control : std::initializer_list<QWidget*>{m_level, m_pan, m_grid})
        if (control->parent() == nullptr)
            delete control;
}

// Copies the settings but keeps the defaults and the segment as bare pointers, so both must live
// as long as the page uses them. A null part gives kind 0 and channel 128, and kind 0 switches the
// voice test off.
void CRynPartSetupPage::Attach(const RynPartRecord* part, const CKepEventState& settings,
                               const CKepEventState* defaults, KepColor text, KepColor back, uint16_t sectionId,
                               int32_t bar, const CRynSegment* segment, bool readOnly, bool isProtected, bool limited)
{
    CVrxTraceScope trace(kFileId, 6);
    m_trackId = part != nullptr ? part->trackId : 0;
    // The kind is the track id's high byte: track 0x0402 gives 4, a melody part.
    m_kind = static_cast<uint8_t>(m_trackId >> 8);
    m_channel = part != nullptr ? part->channel : 128;
    m_edited.Copy(settings);
    m_defaults = defaults;
    m_text = text;
    m_back = back;
    m_sectionId = sectionId;
    m_bar = bar;
    m_segment = segment;
    m_readOnly = readOnly;
    m_protected = isProtected;
    m_limited = limited;
    BuildChoiceLists();
}

// Works with or without a window; without one, OnSetActive loads the controls later. The rows are
// not rebuilt, so an event that had no row when the window opened still gets none.
void CRynPartSetupPage::SetPartSettings(const CKepEventState& settings)
{
    CVrxTraceScope trace(kFileId, 7);
    m_edited.Copy(settings);
    if (HasWindow())
        LoadControls();
}

bool CRynPartSetupPage::Percent() const
{
    CVrxTraceScope trace(kFileId, 8);
    return rynpart::GeneralItem(kItemPercent, 1) != 0;
}

void CRynPartSetupPage::BuildChoiceLists()
{
    CVrxTraceScope trace(kFileId, 9);
    rynpart::FillChoices(RynDialogText(kSustainText), 0, m_sustainValues, m_sustainTexts);
    rynpart::FillChoices(RynDialogText(kChangeText), 0, m_changeValues, m_changeTexts);
    rynpart::FillChoices(RynDialogText(kRepeatText), 0, m_repeatValues, m_repeatTexts);
    // The loop below appends, so a second Attach would double the lists if they were not emptied.
    // The grid rows hold the vectors' addresses, hence refilling in place.
    m_bendValues.clear();
    m_bendTexts.clear();
    const std::string format = RynDialogText(kBendFormat);
    // Offers the limits 1 to 12, each named by the degree one number higher, so 12 uses degree 13.
    // The format text must take two strings: the plus-minus sign, 0xB1 in code page 1252, and the
    // degree.
    for (int i = 1; i <= 12; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), "\xB1", GetDegreeText(MakeDegreeCode(i + 1, true)).c_str());
        m_bendValues.push_back(i);
        m_bendTexts.push_back(text);
    }
}

bool CRynPartSetupPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 10);
    CKepPropertyPage::OnInitDialog();
    if (m_level->CreateFromItem(this, kLevel)) {
        m_level->SetBackgroundColor(m_back);
        m_level->SetLook(110, 550, m_text, 0, 0, m_text, true);
        m_level->SetRange(0, 127, 1);
    }
    if (m_pan->CreateFromItem(this, kPan)) {
        m_pan->SetLook(m_text, m_back, m_back, 'L', 'R', 1, 0, true);
        m_pan->SetRange(0, 127);
    }
    if (m_grid->CreateFromItem(this, kGrid))
        rynpart::ColourGrid(*m_grid, m_text, m_back, 14, 26);
    BuildRows();
    // The bar word in the test buttons' texts follows the options.
    if (CKepApp* app = KepGetApp())
        for (int id : {kTestBar, kTestBarSolo})
            app->ExpandWindowText(GetDlgItem(id));
    rynpart::SetupButtons(this, m_buttons, {kTestVoice, kTestBar, kTestBarSolo}, {5385, 9510, 9509});
    // Section 0 or bar INT32_MIN means there is no bar to play; TestBar checks both again before
    // it compiles.
    const bool barTest = m_sectionId != 0 && m_bar != INT32_MIN;
    for (int id : {kTestBar, kTestBarSolo})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(barTest);
    // Controls put in place of the form's items join the tab order at its end; the grid and
    // the buttons after it go back to the form's order.
    QWidget* previous = m_grid;
    for (int id : {kTestVoice, kTestBar, kTestBarSolo, kReset})
        if (QWidget* control = GetDlgItem(id)) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    AddToolTips({kTestVoice, kTestBar, kTestBarSolo});
    m_level->setEnabled(!m_readOnly);
    m_pan->setEnabled(!m_readOnly);
    // Reset works on the whole set, including events whose rows are disabled for a protected part
    // or left out of a limited page, so it is off in those cases too.
    if (QWidget* reset = GetDlgItem(kReset))
        reset->setEnabled(!m_readOnly && !m_protected && !m_limited);
    if (QWidget* voice = GetDlgItem(kTestVoice))
        voice->setVisible(m_kind != 0);
    m_grid->setFocus();
    return true;
}

// The custom bank row is not made here, since SelectBankAndVoice adds and removes it on demand.
// The bank and voice lists are filled later, from OnSetActive on, and reach the grid through the
// addresses the rows hold.
void CRynPartSetupPage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 11);
    const std::string names = RynDialogText(kEventNames);
    CKepPropRow bank;
    bank.id = kRowBank;
    bank.type = KEP_ROW_LIST;
    bank.name = RynTextField(names, 1);
    bank.values = &m_bankValues;
    bank.texts = &m_bankTexts;
    bank.enabled = !m_readOnly;
    m_grid->AddRow(bank, 0, false);
    CKepPropRow voice = bank;
    voice.id = kRowVoice;
    voice.name = RynTextField(names, 2);
    voice.values = &m_voiceValues;
    voice.texts = &m_voiceTexts;
    m_grid->AddRow(voice, 0, false);
    const bool percent = Percent();
    for (const EventRow& entry : kEventRows) {
        // An event without a row is not created by SaveControls either: a part that has no chorus
        // event stays without one.
        if ((m_limited && entry.limitedOut) || m_edited.Find(entry.type) == nullptr)
            continue;
        CKepPropRow row;
        row.id = static_cast<int32_t>(entry.type);
        row.name = RynTextField(names, entry.nameIndex);
        row.enabled = !m_readOnly && !(m_protected && entry.protectedOff);
        if (entry.type == RYN_MUSIC_REVERB || entry.type == RYN_MUSIC_CHORUS) {
            row.type = KEP_ROW_INTEGER;
            row.minimum = 0;
            row.maximum = percent ? 100 : 127;
            row.prefix = percent ? "" : "[";
            row.suffix = percent ? "%" : "]";
        } else {
            row.type = KEP_ROW_LIST;
            const bool bend = entry.type == RYN_MUSIC_BEND_LIMITS;
            const bool sustain = entry.type == RYN_MUSIC_SUSTAIN_MODE;
            const bool change = entry.type == RYN_MUSIC_CHANGE_MODE;
            // Repeat is what is left when the three tests fail, so a new list entry in the table
            // needs its own test here.
            row.values = bend ? &m_bendValues : sustain ? &m_sustainValues : change ? &m_changeValues : &m_repeatValues;
            row.texts = bend ? &m_bendTexts : sustain ? &m_sustainTexts : change ? &m_changeTexts : &m_repeatTexts;
        }
        m_grid->AddRow(row, 0, false);
    }
}

bool CRynPartSetupPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 12);
    // 5 stands if the sheet writes no answer. A range page without an octave answers 128, which
    // still fits the uint8_t and which TestVoice turns into 5.
    int32_t octave = 5;
    SendToSheet(kRynAskTestOctave, reinterpret_cast<LPARAM>(&octave));
    m_testOctave = static_cast<uint8_t>(octave);
    m_definition.clear();
    SendToSheet(kRynAskDefinition, reinterpret_cast<LPARAM>(&m_definition));
    m_bankValues.clear();
    m_bankTexts.clear();
    if (const CRynDefineDevice* definition = Definition(m_definition)) {
        DefineDisplayList banks;
        definition->ListBanks(banks, false, false);
        // The banks run in ascending order, whatever order the definition names them in.
        std::vector<size_t> order(banks.values.size());
        // Sorting positions instead of values keeps each text beside its bank: banks 128, 0 and 5
        // give the order 1, 2, 0.
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&banks](size_t a, size_t b) { return banks.values[a] < banks.values[b]; });
        if (!order.empty()) {
            m_bankValues.push_back(static_cast<int32_t>(kDefineAllBanks));
            m_bankTexts.push_back(RynDialogText(kAllBanksText));
        }
        for (const size_t i : order) {
            m_bankValues.push_back(static_cast<int32_t>(banks.values[i]));
            m_bankTexts.push_back(banks.texts[i]);
        }
        m_bankValues.push_back(static_cast<int32_t>(kDefineCustomBank));
        m_bankTexts.push_back(RynDialogText(kCustomBankText));
    } else {
        m_bankValues.push_back(static_cast<int32_t>(kDefineCustomBank));
        m_bankTexts.push_back(RynDialogText(kCustomBankText));
    }
    m_grid->RedrawRowById(kRowBank);
    LoadControls();
    return CKepPropertyPage::OnSetActive();
}

void CRynPartSetupPage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 13);
    // Volume and pan are 14-bit values of which the controls show the upper seven bits: 12900 >> 7
    // gives 100.
    m_level->SetPos((m_edited.GetWord(RYN_MUSIC_CHAN_VOLUME, 0) >> 7) & 0x7F);
    m_pan->SetPos((m_edited.GetWord(RYN_MUSIC_PAN, 0) >> 7) & 0x7F);
    SelectBankAndVoice(KEP_NONE, m_edited.GetWord(RYN_MUSIC_VOICE_BANK, 0),
                       static_cast<uint8_t>(m_edited.GetWord(RYN_MUSIC_VOICE, 0)));
    const bool percent = Percent();
    for (const EventRow& entry : kEventRows) {
        const int row = m_grid->FindRow(static_cast<int32_t>(entry.type));
        const CKepEventKernel* event = m_edited.Find(entry.type);
        if (row == KEP_NONE || event == nullptr)
            continue;
        int32_t value = event->GetWord(0);
        // The 128 stored values share 101 percent steps, so saving a shown percentage may shift
        // the stored value slightly.
        if (percent && (entry.type == RYN_MUSIC_REVERB || entry.type == RYN_MUSIC_CHORUS))
            value = VelocityToPercent(value);
        m_grid->SetValue(row, value);
    }
    // The level text is painted by the page and not by the slider, so its area has to be refreshed
    // here.
    update(LevelRect());
}

// Brings the bank row, the custom bank row, the voice list and the voice row into step. The choice
// settles whether the custom row exists and which voices are listed; the voice is set last, once
// its list is there. m_edited stays as it is until SaveControls runs.
void CRynPartSetupPage::SelectBankAndVoice(uint32_t choice, uint16_t bank, uint8_t program)
{
    CVrxTraceScope trace(kFileId, 14);
    const CRynDefineDevice* definition = Definition(m_definition);
    // A voice the definition names is shown under all banks. One it does not name, or a part
    // without a definition, goes to the custom bank, where the bank number is visible.
    if (choice == static_cast<uint32_t>(KEP_NONE))
        choice = definition != nullptr && definition->HasPatchName(bank, program, false) ? kDefineAllBanks
                                                                                        : kDefineCustomBank;
    m_grid->SetValueById(kRowBank, static_cast<int32_t>(choice));
    uint32_t listBank = bank;
    const int custom = m_grid->FindRow(kRowCustomBank);
    if (choice == kDefineCustomBank) {
        if (custom == KEP_NONE) {
            CKepPropRow row;
            row.id = kRowCustomBank;
            row.type = KEP_ROW_INTEGER;
            row.name = RynDialogText(kCustomBankLabel);
            row.minimum = 0;
            row.maximum = 0x3FFF;
            row.enabled = !m_readOnly;
            m_grid->InsertRow(m_grid->FindRow(kRowBank) + 1, row, bank, false);
        } else {
            m_grid->SetValue(custom, bank);
        }
    } else {
        if (custom != KEP_NONE)
            m_grid->RemoveRow(custom);
        // With all banks chosen, the voice keeps the bank it came with. With a single bank, the
        // voice moves to it: choosing bank 8 for program 5 of bank 0 gives program 5 of bank 8.
        listBank = choice;
        if (choice != kDefineAllBanks)
            bank = static_cast<uint16_t>(choice);
    }
    m_voiceValues.clear();
    m_voiceTexts.clear();
    DefineDisplayList voices;
    if (definition != nullptr)
        definition->ListPatches(voices, listBank, true, rynpart::GeneralItem(kItemFromOne, 0) != 0);
    for (size_t i = 0; i < voices.values.size(); ++i) {
        m_voiceValues.push_back(static_cast<int32_t>(voices.values[i]));
        m_voiceTexts.push_back(voices.texts[i]);
    }
    // The voice row packs the program above the bank: program 5 in bank 8 is 5 * 65536 + 8 =
    // 327688. The listed values must be packed the same way for the search to match.
    int32_t voice = static_cast<int32_t>(program) << 16 | bank;
    const bool listed = std::find(m_voiceValues.begin(), m_voiceValues.end(), voice) != m_voiceValues.end();
    // Under all banks an unlisted voice gives way to the first one listed. Under a single or
    // custom bank it stays, so the program number survives a bank that does not name it.
    if (choice == kDefineAllBanks && !listed && !m_voiceValues.empty())
        voice = m_voiceValues.front();
    m_grid->SetValueById(kRowVoice, voice);
}

// Takes the bank from the voice row, because the bank row may hold the all-banks entry; a custom
// bank comes from its own row. 327688 unpacks to program 5 and bank 8. Both results are 0 if the
// bank or voice row is missing or unset.
void CRynPartSetupPage::GetBankProgram(uint16_t& bank, uint8_t& program) const
{
    CVrxTraceScope trace(kFileId, 15);
    bank = 0;
    program = 0;
    const int bankRow = m_grid->FindRow(kRowBank);
    const int voiceRow = m_grid->FindRow(kRowVoice);
    if (bankRow == KEP_NONE || voiceRow == KEP_NONE || m_grid->IsValueUnset(bankRow) || m_grid->IsValueUnset(voiceRow))
        return;
    const int32_t voice = m_grid->GetValue(voiceRow);
    program = static_cast<uint8_t>((voice >> 16) & 0x7F);
    const int custom = m_grid->FindRow(kRowCustomBank);
    bank = m_grid->GetValue(bankRow) == static_cast<int32_t>(kDefineCustomBank) && custom != KEP_NONE
               ? static_cast<uint16_t>(m_grid->GetValue(custom))
               : static_cast<uint16_t>(voice & 0xFFFF);
}

// Level, pan, bank and voice are written at each call, but a table event only if it has a row, so
// events left out of the grid keep their stored values.
void CRynPartSetupPage::SaveControls()
{
    CVrxTraceScope trace(kFileId, 16);
    // Multiplying by 129 repeats the position in both seven-bit halves, so 127 becomes the full
    // 16383 and 100 becomes 12900. Other low bits are lost: a stored 12800 also loads as 100 but
    // is saved as 12900.
    SetEventOf(m_edited, RYN_MUSIC_CHAN_VOLUME, m_level->GetPos() * 129);
    SetEventOf(m_edited, RYN_MUSIC_PAN, m_pan->GetPos() * 129);
    uint16_t bank = 0;
    uint8_t program = 0;
    GetBankProgram(bank, program);
    SetEventOf(m_edited, RYN_MUSIC_VOICE_BANK, bank);
    SetEventOf(m_edited, RYN_MUSIC_VOICE, program);
    const bool percent = Percent();
    for (const EventRow& entry : kEventRows) {
        const int row = m_grid->FindRow(static_cast<int32_t>(entry.type));
        if (row == KEP_NONE)
            continue;
        int32_t value = m_grid->GetValue(row);
        if (percent && (entry.type == RYN_MUSIC_REVERB || entry.type == RYN_MUSIC_CHORUS))
            value = PercentToVelocity(value);
        SetEventOf(m_edited, entry.type, value, 0);
    }
}

// The rows are made consistent first, then saved, then played, because SaveControls reads the rows
// and TestVoice plays m_edited.
void CRynPartSetupPage::OnGridChanged()
{
    CVrxTraceScope trace(kFileId, 17);
    const int row = m_grid->GetCurrentRow();
    if (row == KEP_NONE)
        return;
    const int32_t id = m_grid->GetRowId(row);
    const int32_t value = m_grid->GetValue(row);
    const int32_t voice = m_grid->GetValueById(kRowVoice);
    bool test = false;
    if (id == kRowBank) {
        SelectBankAndVoice(static_cast<uint32_t>(value), static_cast<uint16_t>(voice & 0xFFFF),
                           static_cast<uint8_t>(voice >> 16));
        test = true;
    } else if (id == kRowCustomBank) {
        SelectBankAndVoice(kDefineCustomBank, static_cast<uint16_t>(value), static_cast<uint8_t>(voice >> 16));
        test = true;
    } else {
        test = id == kRowVoice || id == static_cast<int32_t>(RYN_MUSIC_REVERB)
               || id == static_cast<int32_t>(RYN_MUSIC_CHORUS);
    }
    SaveControls();
    SetModified(true);
    if (test)
        TestVoice(false);
}

void CRynPartSetupPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 18);
    if (m_defaults != nullptr)
        m_edited.Copy(*m_defaults);
    // Loading and then saving passes the settings through the controls, so the values end up in
    // the form the controls give them, as after an edit by hand.
    LoadControls();
    SaveControls();
    SetModified(true);
}

void CRynPartSetupPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 19);
    // An untouched page skips the save, so details the controls cannot show, such as the low bits
    // of level and pan, are kept.
    if (IsModified())
        SaveControls();
    CKepPropertyPage::OnOK();
}

bool CRynPartSetupPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 20);
    switch (id) {
    case kLevel:
    case kPan:
        // Movements are stored at once, which keeps GetPartSettings current, while the sound waits
        // for the end of the movement. The branch for that end saves nothing and relies on the
        // change notification before it.
        if (code == KEP_SN_CHANGING || code == KEP_KN_CHANGED) {
            update(LevelRect());
            SaveControls();
            SetModified(true);
        } else if (code == KEP_SN_CHANGED || code == KEP_KN_DRAGEND) {
            TestVoice(false);
        }
        return true;
    case kGrid:
        if (code == KEP_GN_CHANGED)
            OnGridChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            FocusPastGrid(code == KEP_GN_UPOUT
                          || (code == KEP_GN_TABOUT && (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0));
        return true;
    case kTestVoice:
        if (code == BN_CLICKED)
            TestVoice(true);
        return true;
    case kTestBar:
    case kTestBarSolo:
        if (code == BN_CLICKED)
            TestBar(id == kTestBarSolo);
        return true;
    case kReset:
        if (code == BN_CLICKED)
            OnReset();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

// Moves the focus to the nearest control that can take it. If there is none, the grid keeps the
// focus and its edit is left alone.
void CRynPartSetupPage::FocusPastGrid(bool previous)
{
    CVrxTraceScope trace(kFileId, 26);
    // The page's tab stops in its own order, from the grid round to the grid.
    const std::vector<int> order = {kLevel, kPan, kGrid, kTestVoice, kTestBar, kTestBarSolo, kReset};
    const int count = static_cast<int>(order.size());
    const int at = static_cast<int>(std::find(order.begin(), order.end(), kGrid) - order.begin());
    for (int step = 1; step < count; ++step) {
        // The grid is at index 2 of 7. Forwards the steps visit 3, 4, 5, 6, 0, 1; backwards,
        // adding 7 - step avoids a negative index and visits 1, 0, 6, 5, 4, 3. The grid itself is
        // not visited.
        QWidget* control = GetDlgItem(order[static_cast<size_t>((at + (previous ? count - step : step)) % count)]);
        if (control != nullptr && control->isVisibleTo(this) && control->isEnabled()
            && (control->focusPolicy() & Qt::TabFocus) != 0) {
            m_grid->BeginEdit(KEP_NONE);
            control->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

// The Test button passes true; the automatic tests after a change pass false, so that SoundAction
// can silence them.
void CRynPartSetupPage::TestVoice(bool always)
{
    CVrxTraceScope trace(kFileId, 21);
    // The output is checked first, so that a missing one is reported even for automatic tests.
    if (!rynpart::HasOutput(true) || (!always && !rynpart::SoundAction()) || m_kind == 0)
        return;
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    if (store == nullptr || store->GetSoundSettings() == nullptr)
        return;
    // Values above 10, among them the 128 that stands for no octave, fall back to octave 5, which
    // starts at note 60.
    const int octave = m_testOctave > 10 ? 5 : m_testOctave;
    // 115 is the highest start that keeps the scale's last note, 12 above it, within MIDI's 127.
    // Octave 10 would start at 120 and is pulled down to 115.
    const int c = std::clamp(octave * 12, 0, 115);
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    if (m_kind == kRhythm)
        compiler.CompileChord(&m_edited, {c, c + 4, c + 7, c + 11}, *store->GetSoundSettings());
    else if (m_kind == kMelody)
        compiler.CompileScale(&m_edited, {c, c + 2, c + 4, c + 5, c + 7, c + 9, c + 11, c + 12},
                              *store->GetSoundSettings());
    else if (m_kind == kDrum)
        compiler.CompileDrumBeat(&m_edited);
    else
        return;
    rynpart::PlayTrack(track, m_channel);
}

void CRynPartSetupPage::TestBar(bool solo)
{
    CVrxTraceScope trace(kFileId, 22);
    CRynApp* app = GetRynApp();
    if (app == nullptr || m_sectionId == 0 || m_bar == INT32_MIN)
        return;
    auto stream = std::make_unique<CKepMidiStream>();
    int32_t countIn = 0;
    // The cell is the track's cell at the bar; the compiler finds its index.
    if (app->CompileSection(*stream, countIn, m_sectionId, m_trackId, solo, true, KEP_NONE, m_bar, false, 0, 100, false,
                            m_segment, &m_edited)
        == 0)
        return;
    // The stream passes to the application only if it starts; otherwise the unique_ptr deletes it
    // on return.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0))
        stream.release();
}

QRect CRynPartSetupPage::LevelRect() const
{
    CVrxTraceScope trace(kFileId, 23);
    // (12, 84) to (48, 95) in dialog units: below the slider, inside the Level frame.
    const KepSize base = KepGetDialogBaseUnits();
    // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
    // base height. With a base of 8 by 16 the corners are (24, 168) and (95, 189); 1 is taken off
    // because QRect counts its bottom right point as inside.
    const int left = MulDiv(12, base.cx, 4);
    const int top = MulDiv(84, base.cy, 8);
    return QRect(QPoint(left, top), QPoint(MulDiv(48, base.cx, 4) - 1, MulDiv(95, base.cy, 8) - 1));
}

std::string CRynPartSetupPage::GetLevelText() const
{
    CVrxTraceScope trace(kFileId, 24);
    char text[16];
    if (Percent())
        std::snprintf(text, sizeof text, "%d%%", VelocityToPercent(m_level->GetPos()));
    else
        std::snprintf(text, sizeof text, "[%d]", m_level->GetPos());
    return text;
}

void CRynPartSetupPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    CKepPropertyPage::paintEvent(event);
    QPainter painter(this);
    const QRect rect = LevelRect();
    // KepColor keeps red in its lowest byte, so 0x0000FF is red. The fill wipes the text drawn
    // before.
    painter.fillRect(rect, QColor(m_back & 0xFF, (m_back >> 8) & 0xFF, (m_back >> 16) & 0xFF));
    painter.setPen(QColor(m_text & 0xFF, (m_text >> 8) & 0xFF, (m_text >> 16) & 0xFF));
    painter.setFont(font());
    // The text is converted from code page 1252 because QString::fromStdString expects UTF-8.
    painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(Cp1252ToUtf8(GetLevelText())));
}
