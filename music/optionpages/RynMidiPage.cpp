/*
 * Edits MIDI settings through the controls of one options page. OnInitDialog fills the lists first
 * and then selects what the settings name; after that, a command from a list or combo runs
 * ReadControls, which writes the whole page back to the settings. pending_ records that a changed
 * output, timer or master volume has not been applied yet, and it blocks the device test until
 * OnOK has sent the apply command. The sheet is asked whether channels count from 0 or 1, and the
 * channel lists are rebuilt when its answer changes.
 */
#include "music/optionpages/RynMidiPage.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/devices/KepMidiDevices.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/windows/KepDeviceList.h"
#include "music/app/MidiListFill.h"
#include "music/app/RynUiText.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>

#include <climits>
#include <vector>

namespace {
constexpr uint16_t kFileId = 5301;
constexpr int kStringNone = 6144;
constexpr int kStringPeriod = 10306;
constexpr int kStringQuantum = 10487;
constexpr int kStringScrolling = 10368;
constexpr int kStringAuto = 10313;
constexpr int kStringPair = 10354;
constexpr int kMsgPending = 10324;
constexpr WPARAM kAskNumbering = 1011;
constexpr WPARAM kAskReverb = 1017;
// The settings keep the position in this table, not the milliseconds: 10 ms is stored as 5.
// Reordering or inserting entries would change the meaning of stored periods.
constexpr int kPeriods[] = {1, 2, 3, 4, 5, 10, 20, 30, 50, 100};
// Stored by position as well, so the reset value 1 stands for 12.
constexpr int kQuanta[] = {6, 12, 24, 36, 48, 72};
// Each mask has two neighbouring channel bits set, for example 0x000C for bits 2 and 3. Bits 8 and
// 9 are in no mask.
constexpr uint16_t kPairs[] = {0x0003, 0x000C, 0x0030, 0x00C0, 0x0C00, 0x3000, 0xC000};
// Lies outside the channel numbers 0 to 15, so it cannot be mistaken for a real channel.
constexpr uint8_t kAutoChannel = 128;

// One set of dialogs serves all pages. It is built from the defaults on the first call, even when
// that call comes from SetDialogs, which then overwrites the set as a whole.
RynMidiPageDialogs& Dialogs()
{
    CVrxTraceScope trace(kFileId, 5);
    static RynMidiPageDialogs dialogs = RynDefaultMidiPageDialogs();
    return dialogs;
}

std::string WithoutBlank(std::string text)
{
    CVrxTraceScope trace(kFileId, 6);
    // Removes one blank at most, so a text with two leading blanks keeps the second.
    if (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}
} // namespace

CRynMidiPage::CRynMidiPage(CRynMidiSettings* settings, uint32_t thruMode)
    : CKepPropertyPage(kDialogId, 0)
    , settings_(settings)
    , thruMode_(thruMode)
{
}

void CRynMidiPage::SetDialogs(RynMidiPageDialogs dialogs)
{
    CVrxTraceScope trace(kFileId, 7);
    Dialogs() = std::move(dialogs);
}

QComboBox* CRynMidiPage::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Gives null when the control is missing or is not a combo box.
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

QListWidget* CRynMidiPage::OutputList() const
{
    CVrxTraceScope trace(kFileId, 9);
    return qobject_cast<QListWidget*>(GetDlgItem(kOutput));
}

bool CRynMidiPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    // The program's own picture button.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(this, buttons, {kTestDevice}, {5385}, 16, 16);
    AddToolTips({kTestDevice});
    FillDevices();
    if (QComboBox* timer = Combo(kTimer)) {
        for (int ms : kPeriods)
            RynUiAddItem(timer, VrxFormatText(RynUiString(kStringPeriod), {ms}), ms);
    }
    if (QComboBox* updates = Combo(kDisplayUpdates)) {
        for (int quantum : kQuanta)
            RynUiAddItem(updates, " " + VrxFormatText(RynUiString(kStringQuantum), {quantum}), quantum);
    }
    if (QComboBox* scrolling = Combo(kScrolling)) {
        for (int i = 0; i < 3; ++i)
            RynUiAddItem(scrolling, " " + RynUiField(kStringScrolling, size_t(i)), i);
    }
    // numbering_ starts at -1, which matches neither answer, so the first call fills the channel
    // combos. It has to come before FillFromSettings, which selects entries in them.
    UpdateNumbering();
    FillFromSettings();
    UpdateEnables();
    return true;
}

void CRynMidiPage::FillDevices()
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    if (QListWidget* outputs = OutputList()) {
        // Clearing and refilling would otherwise signal selection changes that no user made.
        const QSignalBlocker quiet(outputs);
        // A list box is added to, not emptied, by the device list fill.
        outputs->clear();
        KepListMidiOuts(ids, names, kStringNone);
        KepFillDeviceList(outputs, false, ids, names, false);
    }
    if (QComboBox* inputs = Combo(kInput)) {
        KepListMidiIns(ids, names, true, kStringNone);
        KepFillDeviceList(inputs, true, ids, names, false);
    }
}

void CRynMidiPage::FillChannelCombos()
{
    CVrxTraceScope trace(kFileId, 11);
    // The offset changes only the numbers shown. The mask 0x0C00 has bits 10 and 11 set; counting
    // from 1 raises both numbers in its label by one, while the item data stays 0x0C00.
    const int offset = numbering_ == 1 ? 1 : 0;
    if (QComboBox* sound = Combo(kSoundChannels)) {
        // Clearing the combo loses the selection, so it is remembered by item data and not by row.
        // The -1 means nothing was selected, as on the first fill, and then the choice is left to
        // FillFromSettings.
        const intptr_t selected = ComboBoxGetSelData(sound, -1);
        sound->clear();
        // The data 0 is no valid pair mask and matches the value OnReset stores for the channels.
        RynUiAddItem(sound, " " + RynUiString(kStringAuto), 0);
        for (uint16_t mask : kPairs) {
            const int first = KepNthChannel(mask, 0) + offset;
            const int second = KepNthChannel(mask, 1) + offset;
            RynUiAddItem(sound, VrxFormatText(RynUiString(kStringPair), {first, second}), mask);
        }
        if (selected >= 0)
            ComboBoxSelectByData(sound, selected);
    }
    if (QComboBox* metronome = Combo(kMetronome)) {
        const intptr_t selected = ComboBoxGetSelData(metronome, -1);
        FillChannelList(metronome, offset != 0, true, 0xFFFF, true);
        if (selected >= 0)
            ComboBoxSelectByData(metronome, selected);
    }
}

void CRynMidiPage::UpdateNumbering()
{
    CVrxTraceScope trace(kFileId, 12);
    // A nonzero answer is reduced to 1 so that it can be compared with the stored value. When
    // nothing changed, the combos are not rebuilt.
    const int numbering = SendToSheet(kAskNumbering, 0) != 0 ? 1 : 0;
    if (numbering == numbering_)
        return;
    numbering_ = numbering;
    FillChannelCombos();
}

bool CRynMidiPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 13);
    if (HasWindow())
        UpdateNumbering();
    return CKepPropertyPage::OnSetActive();
}

void CRynMidiPage::FillFromSettings()
{
    CVrxTraceScope trace(kFileId, 2);
    if (settings_ == nullptr)
        return;
    if (QListWidget* outputs = OutputList()) {
        // An empty name stands for no device and becomes id 0. The entry with data 0 is also the
        // fallback when the named device is not in the list.
        const uint32_t id = settings_->outputDevice.empty() ? 0 : KepMidiOutId(settings_->outputDevice, true);
        if (!ListBoxSelectByData(outputs, id))
            ListBoxSelectByData(outputs, 0);
    }
    if (QComboBox* inputs = Combo(kInput)) {
        const uint32_t id = settings_->inputDevice.empty() ? 0 : KepMidiInId(settings_->inputDevice, true);
        if (!ComboBoxSelectByData(inputs, id))
            inputs->setCurrentIndex(0);
    }
    if (QComboBox* timer = Combo(kTimer)) {
        const int32_t usable = settings_->GetUsablePeriodIndex();
        // INT32_MIN is the answer when no period is usable; -1 then leaves the combo without a
        // selection.
        timer->setCurrentIndex(usable == INT32_MIN ? -1 : usable);
    }
    if (QComboBox* updates = Combo(kDisplayUpdates))
        updates->setCurrentIndex(settings_->displayFrequency);
    if (QComboBox* scrolling = Combo(kScrolling))
        scrolling->setCurrentIndex(settings_->scroll);
    ComboBoxSelectByData(Combo(kSoundChannels), settings_->workspaceChannels);
    ComboBoxSelectByData(Combo(kMetronome), settings_->metronomeChannel);
}

// Copies the whole page into the settings, whichever control changed. Combos without a selection
// report -1, which is raised to 0 before it is stored.
void CRynMidiPage::ReadControls()
{
    CVrxTraceScope trace(kFileId, 3);
    if (settings_ == nullptr)
        return;
    if (const QListWidget* outputs = OutputList()) {
        // Row 0 is the entry for no device and -1 means no selection; both are stored as an empty
        // name.
        const bool none = outputs->currentRow() <= 0;
        settings_->outputDevice = none ? std::string() : WithoutBlank(RynUiControlText(outputs));
    }
    if (const QComboBox* inputs = Combo(kInput)) {
        const bool none = inputs->currentIndex() <= 0;
        settings_->inputDevice = none ? std::string() : WithoutBlank(RynUiControlText(inputs));
    }
    if (QComboBox* timer = Combo(kTimer)) {
        settings_->period = std::max(timer->currentIndex(), 0);
        // The chosen index must be stored before this call, which takes no argument and works from
        // the settings. If index 0 was chosen and 3 is the answer, both the setting and the combo
        // move to 3, which is 4 ms.
        const int32_t usable = settings_->GetUsablePeriodIndex();
        if (usable != INT32_MIN && usable != settings_->period) {
            settings_->period = usable;
            timer->setCurrentIndex(usable);
        }
    }
    if (const QComboBox* updates = Combo(kDisplayUpdates))
        settings_->displayFrequency = std::max(updates->currentIndex(), 0);
    if (const QComboBox* scrolling = Combo(kScrolling))
        settings_->scroll = std::max(scrolling->currentIndex(), 0);
    // Without a selection the mask becomes 0, the same as the automatic entry.
    settings_->workspaceChannels = static_cast<uint16_t>(ComboBoxGetSelData(Combo(kSoundChannels), 0));
    settings_->metronomeChannel = static_cast<uint8_t>(ComboBoxGetSelData(Combo(kMetronome), 0));
}

void CRynMidiPage::UpdateEnables()
{
    CVrxTraceScope trace(kFileId, 14);
    if (!HasWindow() || settings_ == nullptr)
        return;
    const bool output = !settings_->outputDevice.empty();
    const bool input = !settings_->inputDevice.empty();
    // The test plays through the output the application has open, so this button does not depend
    // on the names chosen here. The details buttons need their own device, and the thru button
    // needs both.
    GetDlgItem(kTestDevice)->setEnabled(HasOpenOutput());
    GetDlgItem(kOutputDetails)->setEnabled(output && Dialogs().outputDetails);
    GetDlgItem(kInputDetails)->setEnabled(input && Dialogs().inputDetails);
    GetDlgItem(kThru)->setEnabled(output && input && Dialogs().thru);
}

bool CRynMidiPage::HasOpenOutput() const
{
    CVrxTraceScope trace(kFileId, 15);
    CKepApp* app = KepGetApp();
    return app != nullptr && app->HasMidiOut(false);
}

void CRynMidiPage::PlayDeviceTest(uint16_t reverbPercent)
{
    CVrxTraceScope trace(kFileId, 16);
    if (CKepApp* app = KepGetApp())
        app->PlayTestSound(0x3000, reverbPercent, 24, 0);
}

void CRynMidiPage::OnTestDevice()
{
    CVrxTraceScope trace(kFileId, 17);
    // The application still runs with the old output, timer or volume, so a test now would not let
    // the user hear what was chosen.
    if (pending_) {
        RynUiMessage(kMsgPending, {}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    PlayDeviceTest(static_cast<uint16_t>(SendToSheet(kAskReverb, 0)));
}

void CRynMidiPage::OnOutputDetails()
{
    CVrxTraceScope trace(kFileId, 4);
    // This is a reference into the settings, not a copy, so it would follow a change of
    // outputDevice made while the dialog is open.
    const std::string& name = settings_->outputDevice;
    if (name.empty() || !Dialogs().outputDetails)
        return;
    // The record is dereferenced below without a check, so a missing one is created first. That
    // marks the page modified even if the user then cancels the dialog.
    if (settings_->FindOutputRecord(name) == nullptr) {
        settings_->AddDefaultOutputRecord(name);
        SetModified(true);
    }
    // The dialog gets a copy, so Cancel leaves the stored record as it was, and comparing the two
    // afterwards shows whether OK changed anything.
    RynMidiOutputRecord record = *settings_->FindOutputRecord(name);
    const uint16_t volumeBefore = record.masterVolume;
    if (!Dialogs().outputDetails(GetSheetWnd(), KepMidiOutId(name, true), name, pending_, record))
        return;
    if (record == *settings_->FindOutputRecord(name))
        return;
    settings_->SetOutputRecord(name, record);
    SetModified(true);
    // Other changes to the record are stored without blocking the test; a different master volume
    // blocks it until the page is applied.
    if (record.masterVolume != volumeBefore)
        pending_ = true;
}

// Follows the same steps as OnOutputDetails, but leaves pending_ alone because the device test
// uses the output only.
void CRynMidiPage::OnInputDetails()
{
    CVrxTraceScope trace(kFileId, 18);
    const std::string& name = settings_->inputDevice;
    if (name.empty() || !Dialogs().inputDetails)
        return;
    if (settings_->FindInputRecord(name) == nullptr) {
        settings_->AddDefaultInputRecord(name);
        SetModified(true);
    }
    RynMidiInputRecord record = *settings_->FindInputRecord(name);
    if (!Dialogs().inputDetails(GetSheetWnd(), KepMidiInId(name, true), name, numbering_, record))
        return;
    if (record == *settings_->FindInputRecord(name))
        return;
    settings_->SetInputRecord(name, record);
    SetModified(true);
}

void CRynMidiPage::OnThru()
{
    CVrxTraceScope trace(kFileId, 19);
    if (!Dialogs().thru)
        return;
    // The dialog may change this copy freely, since Cancel simply drops it. A new thru field must
    // be added to the list below and to the one in RynDefaultMidiPageDialogs, or its edits are
    // lost.
    CRynMidiSettings copy;
    copy.CopyFrom(*settings_, true);
    if (!Dialogs().thru(GetSheetWnd(), copy, thruMode_))
        return;
    // Only the thru part comes back from the sheet.
    settings_->workspaceThru = copy.workspaceThru;
    settings_->retainDeactivated = copy.retainDeactivated;
    settings_->recordingThru = copy.recordingThru;
    settings_->updateSetup = copy.updateSetup;
    settings_->updateDefault = copy.updateDefault;
    settings_->thruDevice = copy.thruDevice;
    settings_->thruChannel = copy.thruChannel;
    settings_->thruEvents = copy.thruEvents;
    SetModified(true);
}

void CRynMidiPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 20);
    // The old period is kept to see whether the reset changes it. Going from 5 to 0 makes the page
    // pending, while a period that was already 0 does not. Device names, device records and thru
    // settings are not reset.
    const int32_t period = settings_->period;
    settings_->displayFrequency = 1;
    settings_->scroll = 1;
    settings_->period = 0;
    settings_->workspaceChannels = 0;
    settings_->metronomeChannel = kAutoChannel;
    if (period != 0)
        pending_ = true;
    SetModified(true);
    FillFromSettings();
}

bool CRynMidiPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 21);
    // The handlers below use settings_ without a check, so without settings the base class gets
    // the command.
    if (settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kOutput:
        // Must run first, because the lines below look at the newly chosen device name.
        ReadControls();
        SetModified(true);
        if (!settings_->outputDevice.empty() && settings_->FindOutputRecord(settings_->outputDevice) == nullptr)
            settings_->AddDefaultOutputRecord(settings_->outputDevice);
        UpdateEnables();
        // Set for every output command, even when the same device is picked again.
        pending_ = true;
        return true;
    case kInput:
        // Unlike an output change, a new input does not make the page pending, as the test does
        // not use it.
        ReadControls();
        SetModified(true);
        if (!settings_->inputDevice.empty() && settings_->FindInputRecord(settings_->inputDevice) == nullptr)
            settings_->AddDefaultInputRecord(settings_->inputDevice);
        UpdateEnables();
        return true;
    case kTimer:
        ReadControls();
        SetModified(true);
        pending_ = true;
        return true;
    case kSoundChannels:
    case kMetronome:
    case kDisplayUpdates:
    case kScrolling:
        // None of these four touches the output device or the timer, so the device test stays
        // available.
        ReadControls();
        SetModified(true);
        return true;
    case kOutputDetails:
        OnOutputDetails();
        return true;
    case kInputDetails:
        OnInputDetails();
        return true;
    case kTestDevice:
        OnTestDevice();
        return true;
    case kThru:
        OnThru();
        return true;
    case kReset:
        OnReset();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

void CRynMidiPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 22);
    CKepPropertyPage::OnOK();
    // Always: the application reopens the devices the sheet's copy names.
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), RYN_CMD_MIDI_APPLIED);
    // Cleared only after the apply command has been sent. UpdateEnables comes last because the
    // test button depends on the output the application has open by then.
    pending_ = false;
    SetModified(false);
    UpdateEnables();
}
