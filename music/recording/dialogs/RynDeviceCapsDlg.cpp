/*
 * Shows and edits the settings of one MIDI device, output or input, in a property grid next to a
 * read-only list of its capabilities. SetupOutput or SetupInput chooses the kind through
 * output_flag_, which then decides the rows, the reset and whether calibration is offered. On
 * opening, ReadSources fills the choice lists first, since the grid rows are given pointers to
 * them. Grid changes arrive through OnCommand and go straight into output_ or input_, while reset
 * and calibration change the record first and then refresh the grid. The caller fetches the
 * outcome with the getter of the matching kind.
 */
#include "music/recording/dialogs/RynDeviceCapsDlg.h"

#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/document/KepDocHost.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/songdialogs/RynDialogItems.h"
#include "common/VrxTraceScope.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QListWidget>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2034;
}  // namespace

namespace {

constexpr int kStrNone = 6144;
constexpr int kStrDefault = 6316;
constexpr int kStrNoYes = 6290;
constexpr int kStrKinds = 10272;
constexpr int kStrChannel = 10338;
constexpr int kStrOutputRows = 10374;
constexpr int kStrMs = 10375;
constexpr int kStrVolumeModes = 10377;
constexpr int kStrInputRows = 10378;
constexpr int kMsgApplyFirst = 10577;
// Marks the default recording input. Real lines count from 0, so no index can collide with it.
constexpr int32_t kNoLine = INT32_MIN;
constexpr uint16_t kCheckOutputOfInput = 187;
constexpr uint16_t kCheckInputOfOutput = 176;
constexpr uint16_t kCheckUnknownRow = 617;
constexpr int kCapsTabStop = 72; // dialog units

// An id names a row wherever it stands in the grid. Less 101 for outputs or 201 for inputs, it
// gives the field of the row's label in the string table: kMonitorGain, 107, has field 6.
enum RowId : int32_t {
    kVoices = 101, kDrums = 102, kVolume = 103, kLatencyOut = 104, kMonitorLine = 105, kMonitorLevel = 106,
    kMonitorGain = 107, kGmReset = 108, kLatencyIn = 201, kFromChannel = 202, kToChannel = 203,
};

// The channel counts from 0: channel 9 reads "10" when shown from one and "09" otherwise. The
// number replaces the placeholder instead of the table text serving as a format, so a text without
// the placeholder comes back unchanged.
std::string ChannelText(int channel, bool fromOne)
{
    CVrxTraceScope trace(kFileId, 1);
    std::string text = RynUiString(kStrChannel);
    char number[8];
    std::snprintf(number, sizeof number, "%02d", channel + (fromOne ? 1 : 0));
    const size_t at = text.find("%02d");
    return at == std::string::npos ? text : text.replace(at, 4, number);
}

} // namespace

CRynDeviceCapsDlg::CRynDeviceCapsDlg(QWidget* parent) : CKepDialog(kDialogId, parent), grid_(new CKepPropGridCtrl)
{
}

CRynDeviceCapsDlg::~CRynDeviceCapsDlg()
{
    CVrxTraceScope trace(kFileId, 2);
    // A grid with a parent is deleted by Qt together with that parent. One that was never placed,
    // as when the dialog never opened, still belongs to this class.
    if (grid_->parent() == nullptr)
        delete grid_;
}

void CRynDeviceCapsDlg::SetupOutput(uint32_t deviceId, const std::string& name, bool settingsChanged,
                                    const RynMidiOutputRecord& record)
{
    CVrxTraceScope trace(kFileId, 3);
    output_flag_ = true;
    SetHelpContext(1);
    deviceId_ = deviceId;
    name_ = name;
    // Tells that the caller holds changes not yet applied; while it is set, OnCalibrate refuses to
    // measure.
    settingsChanged_ = settingsChanged;
    channelsFromOne_ = false;
    output_ = record;
}

void CRynDeviceCapsDlg::SetupInput(uint32_t deviceId, const std::string& name, bool channelsFromOne,
                                   const RynMidiInputRecord& record)
{
    CVrxTraceScope trace(kFileId, 4);
    output_flag_ = false;
    SetHelpContext(0);
    deviceId_ = deviceId;
    name_ = name;
    settingsChanged_ = false;
    channelsFromOne_ = channelsFromOne;
    input_ = record;
}

// Stands in for the queries ReadSources would otherwise make, so it has to come before the dialog
// opens. The lists are given without a "none" or default entry, because ReadSources puts those in
// front itself.
void CRynDeviceCapsDlg::SetSources(std::string caps, std::vector<std::string> melodic, std::vector<std::string> drums,
                                   std::vector<std::string> monitorLines)
{
    CVrxTraceScope trace(kFileId, 5);
    caps_ = std::move(caps);
    melodicNames_ = std::move(melodic);
    drumNames_ = std::move(drums);
    lineNames_ = std::move(monitorLines);
    sourcesGiven_ = true;
}

// Must run once, before the rows are built: it inserts entries at the front of the name lists, and
// a second run over given sources would insert them again.
void CRynDeviceCapsDlg::ReadSources()
{
    CVrxTraceScope trace(kFileId, 6);
    if (!sourcesGiven_) {
        if (CRynApp* app = GetRynApp()) {
            // A device can be slow to describe itself: the wait cursor shows meanwhile.
            app->BeginWaitCursor();
            app->GetMidiCaps(caps_, deviceId_);
            app->EndWaitCursor();
            app->ListInstrumentDefinitions(melodicNames_, false);
            app->ListInstrumentDefinitions(drumNames_, true);
        }
        lineNames_ = RynGetMidiDeviceHooks().recordingSources();
    }
    melodicNames_.insert(melodicNames_.begin(), RynUiString(kStrNone));
    drumNames_.insert(drumNames_.begin(), RynUiString(kStrNone));
    // Entry 0 is the "none" text and a definition's value is its place in the list: none, A and B
    // have the values 0, 1 and 2.
    melodicValues_.clear();
    for (size_t i = 0; i < melodicNames_.size(); ++i)
        melodicValues_.push_back(int32_t(i));
    drumValues_.clear();
    for (size_t i = 0; i < drumNames_.size(); ++i)
        drumValues_.push_back(int32_t(i));
    // Here texts and values are offset by one, so that a value stays the index of its recording
    // source: the default text goes with kNoLine, the first source with 0, the second with 1.
    lineValues_.assign(1, kNoLine);
    for (size_t i = 0; i < lineNames_.size(); ++i)
        lineValues_.push_back(int32_t(i));
    lineNames_.insert(lineNames_.begin(), RynUiString(kStrDefault));
    volumeTexts_.clear();
    volumeValues_.clear();
    for (int mode = 0; mode < 3; ++mode) {
        volumeTexts_.push_back(RynUiField(kStrVolumeModes, size_t(mode)));
        volumeValues_.push_back(mode);
    }
}

// The values stay 0 to 15 whichever way the texts count, so the record does not depend on the
// numbering shown. It has to run before BuildInputRows, which hands these lists to the grid.
void CRynDeviceCapsDlg::BuildChannelLists()
{
    CVrxTraceScope trace(kFileId, 20);
    channelTexts_.clear();
    channelValues_.clear();
    for (int channel = 0; channel < 16; ++channel) {
        channelTexts_.push_back(ChannelText(channel, channelsFromOne_));
        channelValues_.push_back(channel);
    }
}

// The two records are separate members, and a dialog edits just the one of its kind. Asking for
// the other would give values the user never saw, which the check reports.
const RynMidiOutputRecord& CRynDeviceCapsDlg::GetOutputRecord() const
{
    CVrxTraceScope trace(kFileId, 17);
    if (!output_flag_)
        AssertFail(kCheckOutputOfInput);
    return output_;
}

const RynMidiInputRecord& CRynDeviceCapsDlg::GetInputRecord() const
{
    CVrxTraceScope trace(kFileId, 18);
    if (output_flag_)
        AssertFail(kCheckInputOfOutput);
    return input_;
}

// The search starts at 1 because entry 0 is the "none" text, which must not match as a definition.
// A name that is not listed gives 0 and so shows as "none"; of equal names the first is taken.
int32_t CRynDeviceCapsDlg::FindDefinitionIndex(const std::vector<std::string>& names, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 7);
    for (size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name)
            return int32_t(i);
    }
    return 0;
}

bool CRynDeviceCapsDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 8);
    CKepDialog::OnInitDialog();
    // One dialog template serves both kinds: the word for output or input is put into the title
    // and group caption it was loaded with.
    const std::string kind = RynUiField(kStrKinds, output_flag_ ? 1 : 0);
    setWindowTitle(QString::fromStdString(RynUiReplace(RynUiControlText(this), kind)));
    RynUiSetText(GetDlgItem(kGroup), RynUiReplace(RynUiControlText(GetDlgItem(kGroup)), kind));
    if (QWidget* nameItem = GetDlgItem(kName)) {
        RynUiSetText(nameItem, name_);
        nameItem->setFont(VrxGetAppFont(false, true));
    }
    ReadSources();
    // The capability lines read like a static text: the framework's read-only list in window
    // text on the face colour.
    auto* list = new CKepListBox(this);
    if (RynReplaceItem(list, this, kCaps)) {
        list->SetReadOnly(true);
        list->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE));
        // A capability's value stands in a column after its name and a tab.
        list->SetTabStops(kCapsTabStop);
        std::vector<std::string> lines;
        VrxSplitText(lines, caps_, "\n");
        // Where the text ends in a line break, the split can leave an empty last piece, which
        // would show as a blank line.
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        for (const std::string& line : lines)
            list->addItem(QString::fromStdString(line));
    } else {
        // The list did not get the place of a dialog item, so it is removed at once instead of
        // staying as a stray child of the dialog.
        delete list;
    }
    grid_->CreateFromItem(this, kGrid);
    grid_->Reset(14, 21, 2);
    if (output_flag_) {
        BuildOutputRows();
    } else {
        BuildChannelLists();
        BuildInputRows();
    }
    if (QWidget* calibrate = GetDlgItem(kCalibrate))
        calibrate->setVisible(output_flag_);
    grid_->setFocus();
    // The focus was placed on the grid by hand; by the Windows dialog convention, false leaves it
    // there.
    return false;
}

// Lists are passed by address, so they have to be members that outlive the row, and their places
// must match: texts[i] is shown for values[i]. Number rows pass null for both and use the limits
// and the suffix instead; list rows pass 0 for both limits.
void CRynDeviceCapsDlg::AddRow(int32_t id, uint32_t type, const std::string& name, int32_t value,
                               const std::vector<int32_t>* values, const std::vector<std::string>* texts,
                               int32_t minimum, int32_t maximum, const std::string& suffix)
{
    CVrxTraceScope trace(kFileId, 9);
    CKepPropRow row;
    row.Clear();
    row.id = id;
    row.type = type;
    row.name = name;
    row.values = values;
    row.texts = texts;
    row.minimum = minimum;
    row.maximum = maximum;
    row.suffix = suffix;
    // A switch names its two states from the string table.
    if (type == KEP_ROW_SWITCH)
        row.parameter = kStrNoYes;
    grid_->AddRow(row, value, false);
}

void CRynDeviceCapsDlg::BuildOutputRows()
{
    CVrxTraceScope trace(kFileId, 10);
    grid_->RemoveAllRows();
    const std::string ms = " " + RynUiString(kStrMs);
    auto label = [](int i) { return RynUiField(kStrOutputRows, size_t(i)); };
    AddRow(kVoices, KEP_ROW_LIST, label(0), FindDefinitionIndex(melodicNames_, output_.defineVoices), &melodicValues_,
           &melodicNames_, 0, 0, "");
    AddRow(kDrums, KEP_ROW_LIST, label(1), FindDefinitionIndex(drumNames_, output_.defineDrums), &drumValues_,
           &drumNames_, 0, 0, "");
    AddRow(kVolume, KEP_ROW_LIST, label(2), output_.masterVolume, &volumeValues_, &volumeTexts_, 0, 0, "");
    AddRow(kLatencyOut, KEP_ROW_INTEGER, label(3), output_.latencyOut, nullptr, nullptr, 0, 2000, ms);
    AddRow(kMonitorGain, KEP_ROW_INTEGER, label(6), output_.monitorGain, nullptr, nullptr, 0, 1000, "%");
    AddRow(kMonitorLine, KEP_ROW_LIST, label(4), output_.monitorLine, &lineValues_, &lineNames_, 0, 0, "");
    AddRow(kMonitorLevel, KEP_ROW_INTEGER, label(5), output_.monitorLevel, nullptr, nullptr, 0, 100, "%");
    AddRow(kGmReset, KEP_ROW_SWITCH, label(7), output_.sendGmReset ? 1 : 0, nullptr, nullptr, 0, 1, "");
    // The record may start out on the default input, so the level row's state is settled as soon
    // as the rows exist.
    UpdateMonitorLevelRow();
}

void CRynDeviceCapsDlg::BuildInputRows()
{
    CVrxTraceScope trace(kFileId, 21);
    grid_->RemoveAllRows();
    const std::string ms = " " + RynUiString(kStrMs);
    auto label = [](int i) { return RynUiField(kStrInputRows, size_t(i)); };
    AddRow(kLatencyIn, KEP_ROW_INTEGER, label(0), input_.latencyIn, nullptr, nullptr, 0, 2000, ms);
    // The computer keyboard gets no channel range, just the latency. ShowInputValues makes the
    // same exception, and the two have to stay in step.
    if (deviceId_ != kComputerKeyboard) {
        AddRow(kFromChannel, KEP_ROW_LIST, label(1), input_.fromChannel, &channelValues_, &channelTexts_, 0, 0, "");
        AddRow(kToChannel, KEP_ROW_LIST, label(2), input_.toChannel, &channelValues_, &channelTexts_, 0, 0, "");
    }
}

// Copies the record into the rows that already exist, after a reset or a calibration has changed
// it. A row added to BuildOutputRows needs its line here too, or it would go on showing the old
// value.
void CRynDeviceCapsDlg::ShowOutputValues()
{
    CVrxTraceScope trace(kFileId, 11);
    grid_->SetValueById(kVoices, FindDefinitionIndex(melodicNames_, output_.defineVoices));
    grid_->SetValueById(kDrums, FindDefinitionIndex(drumNames_, output_.defineDrums));
    grid_->SetValueById(kVolume, output_.masterVolume);
    grid_->SetValueById(kLatencyOut, output_.latencyOut);
    grid_->SetValueById(kMonitorGain, output_.monitorGain);
    grid_->SetValueById(kMonitorLine, output_.monitorLine);
    grid_->SetValueById(kMonitorLevel, output_.monitorLevel);
    grid_->SetValueById(kGmReset, output_.sendGmReset ? 1 : 0);
    UpdateMonitorLevelRow();
}

void CRynDeviceCapsDlg::ShowInputValues()
{
    CVrxTraceScope trace(kFileId, 22);
    grid_->SetValueById(kLatencyIn, input_.latencyIn);
    if (deviceId_ != kComputerKeyboard) {
        grid_->SetValueById(kFromChannel, input_.fromChannel);
        grid_->SetValueById(kToChannel, input_.toChannel);
    }
}

// A level can be set for a chosen line but not for the default input. This has to run after each
// way monitorLine can change: editing, reset and calibration.
void CRynDeviceCapsDlg::UpdateMonitorLevelRow()
{
    CVrxTraceScope trace(kFileId, 12);
    const int row = grid_->FindRow(kMonitorLevel);
    if (row >= 0)
        grid_->SetRowEnabled(row, output_.monitorLine != kNoLine);
}

// Takes the value from the grid's current row, so it relies on the notification coming while the
// edited row is still current. With no such row, or with an unknown id, nothing is marked as
// modified.
void CRynDeviceCapsDlg::OnGridChange()
{
    CVrxTraceScope trace(kFileId, 13);
    const int row = grid_->GetCurrentRow();
    if (row < 0 || row >= grid_->GetRowCount())
        return;
    const int32_t id = grid_->GetRowId(row);
    const int32_t value = grid_->GetValue(row);
    switch (id) {
    case kVoices:
        // The record keeps the definition's name and not its index, so it stays right when the
        // list is ordered differently. Entry 0 is stored as an empty name.
        output_.defineVoices = value > 0 && size_t(value) < melodicNames_.size() ? melodicNames_[size_t(value)] : "";
        break;
    case kDrums:
        output_.defineDrums = value > 0 && size_t(value) < drumNames_.size() ? drumNames_[size_t(value)] : "";
        break;
    case kVolume:
        output_.masterVolume = uint16_t(value);
        // From here on the volume counts as a change waiting to be applied, so OnCalibrate asks
        // for that first, even if the old volume is chosen again.
        settingsChanged_ = true;
        volumeChanged_ = true;
        break;
    case kLatencyOut:
        output_.latencyOut = value;
        break;
    case kMonitorLevel:
        output_.monitorLevel = value;
        break;
    case kMonitorGain:
        output_.monitorGain = value;
        break;
    case kGmReset:
        output_.sendGmReset = value != 0;
        break;
    case kMonitorLine:
        output_.monitorLine = value;
        UpdateMonitorLevelRow();
        break;
    case kLatencyIn:
        input_.latencyIn = value;
        break;
    case kFromChannel:
        input_.fromChannel = uint8_t(value);
        // Keeps fromChannel from passing toChannel by taking the other end along: with 3 to 9,
        // choosing 12 as the start gives 12 to 12. The row is updated as well, so that grid and
        // record agree.
        if (input_.toChannel < input_.fromChannel) {
            input_.toChannel = input_.fromChannel;
            grid_->SetValueById(kToChannel, input_.toChannel);
        }
        break;
    case kToChannel:
        input_.toChannel = uint8_t(value);
        // The same rule from the other end: with 3 to 9, choosing 1 as the end gives 1 to 1.
        if (input_.toChannel < input_.fromChannel) {
            input_.fromChannel = input_.toChannel;
            grid_->SetValueById(kFromChannel, input_.fromChannel);
        }
        break;
    default:
        AssertFail(kCheckUnknownRow);
        return;
    }
    modified_ = true;
}

// The output defaults depend on the device's name, the input defaults do not. The rows are
// refreshed from the new record, not the other way round.
void CRynDeviceCapsDlg::OnReset()
{
    CVrxTraceScope trace(kFileId, 14);
    if (output_flag_) {
        output_ = RynDefaultOutputRecord(name_);
        ShowOutputValues();
    } else {
        input_ = RynDefaultInputRecord();
        ShowInputValues();
    }
    modified_ = true;
}

void CRynDeviceCapsDlg::OnCalibrate()
{
    CVrxTraceScope trace(kFileId, 15);
    if (!output_flag_)
        return;
    if (settingsChanged_) {
        RynUiMessage(kMsgApplyFirst, {}, kKepMbOk);
        return;
    }
    if (!calibration_)
        return;
    // The calibration works on a copy, so one that is cancelled or fails leaves output_ untouched,
    // and after success just the measured fields are taken over.
    RynMidiOutputRecord record = output_;
    if (!calibration_(this, deviceId_, name_, record))
        return;
    output_.monitorLine = record.monitorLine;
    output_.monitorGain = record.monitorGain;
    output_.monitorLevel = 100;
    // The software synthesizer's latency is its own; a measurement does not replace it.
    if (deviceId_ != kSoftSynth)
        output_.latencyOut = record.latencyOut;
    modified_ = true;
    ShowOutputValues();
}

void CRynDeviceCapsDlg::OnGridLeave(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 19);
    // Tab and Shift+Tab arrive with the same code, so the state of the Shift key tells the
    // direction. Leaving over the top goes back, leaving over the bottom goes forward.
    const bool back = code == KEP_GN_UPOUT ||
                      (code == KEP_GN_TABOUT && (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
    // Counted from the grid itself: the focus is in its editor or drop list, whose places in
    // the chain are not the grid's.
    grid_->BeginEdit(KEP_NONE);
    RynFocusPast(grid_, back);
}

// Grid codes other than these are answered with false and do not reach the base class, while
// commands of the remaining controls, OK and Cancel among them, are passed on to it.
bool CRynDeviceCapsDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 16);
    if (id == kGrid) {
        if (code == KEP_GN_CHANGED) {
            OnGridChange();
            return true;
        }
        if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT) {
            OnGridLeave(code);
            return true;
        }
        return false;
    }
    if (code == BN_CLICKED && id == kReset) {
        OnReset();
        return true;
    }
    if (code == BN_CLICKED && id == kCalibrate) {
        OnCalibrate();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}
