/*
 * Edits the thru settings through the record pointer handed to the constructor; the page keeps no
 * copy, so the record must outlive it. LoadControls moves the record to the controls and
 * SaveControls moves it back, while UpdateControls reads the record alone to enable items and tell
 * the sheet which pages to show. A user change therefore runs save, then update, and a reset runs
 * load, then update.
 */
#include "music/recording/dialogs/RynMidiThruPage.h"

#include "framework/devices/KepMidiDevices.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/windows/KepDeviceList.h"
#include "music/app/MidiListFill.h"
#include "music/app/RynUiText.h"
#include "music/recording/model/RynRecordOptionRules.h"
#include "music/settings/RynMidiSettings.h"
#include "platform/core/Cp1252.h"
#include "common/VrxTraceScope.h"

#include <QAbstractButton>
#include <QComboBox>

#include <cctype>

namespace {
constexpr uint16_t kFileId = 2099;
}  // namespace

namespace {

constexpr int kStrMainDevice = 10581;

// Compares byte by byte without regard to case. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which accented letters can give where char is
// signed.
bool SameText(const std::string& a, const std::string& b)
{
    CVrxTraceScope trace(kFileId, 2);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

void CRynMidiThruPage::Check(int id, bool on)
{
    CVrxTraceScope trace(kFileId, 3);
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        button->setChecked(on);
}

bool CRynMidiThruPage::Checked(int id) const
{
    CVrxTraceScope trace(kFileId, 4);
    const auto* button = qobject_cast<const QAbstractButton*>(GetDlgItem(id));
    return button != nullptr && button->isChecked();
}

void CRynMidiThruPage::Enable(int id, bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(on);
}

CRynMidiThruPage::CRynMidiThruPage(CRynMidiSettings* record, bool keyboardInput, bool hideRecording)
    : CKepPropertyPage(kDialogId, 0), record_(record), keyboardInput_(keyboardInput), hideRecording_(hideRecording)
{
}

// Takes effect only if called before OnInitDialog, which fills the list once. An empty vector
// still counts as given and leaves the main device as the sole entry.
void CRynMidiThruPage::SetOutputs(std::vector<std::string> outputs)
{
    CVrxTraceScope trace(kFileId, 6);
    outputs_ = std::move(outputs);
    outputsGiven_ = true;
}

bool CRynMidiThruPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 7);
    CKepPropertyPage::OnInitDialog();
    // The button is hidden but still loaded and saved, so the recording flag keeps its value
    // through SaveControls.
    if (hideRecording_)
        GetDlgItem(kRecording)->hide();
    auto* channels = qobject_cast<QComboBox*>(GetDlgItem(kChannel));
    const bool fromOne = KepGetDocHost() != nullptr && KepGetDocHost()->GetGeneralItem(209, 0) != 0;
    FillChannelList(channels, fromOne, true, 0xFFFF, true);
    // The device list starts with "(main device)" itself (id 0); each item keeps its device id.
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    // Both branches keep ids and names in step, one id per name. Given outputs are numbered by
    // position: the third gets 0x80020002.
    if (outputsGiven_) {
        ids.push_back(0);
        names.push_back(RynUiString(kStrMainDevice));
        for (size_t i = 0; i < outputs_.size(); ++i) {
            ids.push_back(0x80020000u | uint32_t(i));
            names.push_back(outputs_[i]);
        }
    } else {
        KepListMidiOuts(ids, names, kStrMainDevice);
    }
    KepFillDeviceList(GetDlgItem(kOutput), true, ids, names, false);
    LoadControls();
    UpdateControls();
    return true;
}

void CRynMidiThruPage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 8);
    Check(kWorkspace, record_->workspaceThru);
    Check(kRetain, record_->retainDeactivated);
    Check(kRecording, record_->recordingThru);
    Check(kUpdateDefault, record_->updateDefault);
    // Two flags carry three choices: updateSetup off is Ignore, updateSetup alone is session only,
    // and both on is update default. SaveControls writes the same pairs back.
    Check(kSessionOnly, record_->updateSetup && !record_->updateDefault);
    Check(kIgnore, !record_->updateSetup);
    auto* outputs = qobject_cast<QComboBox*>(GetDlgItem(kOutput));
    // Position 0 is the main device, so the search starts at 1 and a stored name that isn't in the
    // list falls back to 0. Item texts begin with a blank and are UTF-8 after toStdString, hence
    // the added blank and the conversion before comparing. If several items match, the last one is
    // chosen.
    int found = 0;
    for (int i = 1; i < outputs->count(); ++i) {
        if (SameText(Utf8ToCp1252(outputs->itemText(i).toStdString()), " " + record_->thruDevice))
            found = i;
    }
    outputs->setCurrentIndex(found);
    ComboBoxSelectByData(qobject_cast<QComboBox*>(GetDlgItem(kChannel)), record_->thruChannel);
}

void CRynMidiThruPage::SaveControls()
{
    CVrxTraceScope trace(kFileId, 9);
    record_->workspaceThru = Checked(kWorkspace);
    record_->retainDeactivated = Checked(kRetain);
    record_->recordingThru = Checked(kRecording);
    if (Checked(kUpdateDefault)) {
        record_->updateSetup = true;
        record_->updateDefault = true;
    } else {
        record_->updateSetup = Checked(kSessionOnly);
        record_->updateDefault = false;
    }
    auto* outputs = qobject_cast<QComboBox*>(GetDlgItem(kOutput));
    std::string name;
    // The main device, or no selection, is stored as an empty name. Other names lose the leading
    // blank of the list text, which LoadControls puts back when it compares.
    if (outputs->currentIndex() > 0) {
        name = Utf8ToCp1252(outputs->currentText().toStdString());
        name.erase(0, name.find_first_not_of(" \t"));
    }
    record_->thruDevice = name;
    record_->thruChannel = uint8_t(ComboBoxGetSelData(qobject_cast<QComboBox*>(GetDlgItem(kChannel)), 128));
}

// Works from the record, not from the controls, so SaveControls or LoadControls has to have
// brought the two into line first.
void CRynMidiThruPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 10);
    Enable(kWorkspace, !keyboardInput_);
    // The set-up choices count only while workspace thru is on and the input isn't the computer
    // keyboard.
    const bool active = record_->workspaceThru && !keyboardInput_;
    for (int id : {kRetain, kSetupGroup, kIgnore, kSessionOnly, kUpdateDefault})
        Enable(id, active);
    pagesWanted_ = RynThruPagesWanted(record_->workspaceThru, keyboardInput_, record_->updateSetup, record_->updateDefault);
    SendToSheet(kAskSetupPages, pagesWanted_);
}

bool CRynMidiThruPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 11);
    const bool button = code == BN_CLICKED && (id == kWorkspace || id == kRetain || id == kRecording || id == kIgnore ||
                                               id == kSessionOnly || id == kUpdateDefault);
    const bool list = code == CBN_SELCHANGE && (id == kOutput || id == kChannel);
    if (button || list) {
        SaveControls();
        UpdateControls();
        SetModified(true);
        return true;
    }
    if (code == BN_CLICKED && id == kReset) {
        // The set-up events belong to the other pages.
        const CKepEventState events = record_->thruEvents;
        // The defaults go into the record first and the controls are then loaded from it; calling
        // SaveControls here would write the old choices back over them.
        RynDefaultThruOptions(*record_);
        record_->thruEvents = events;
        LoadControls();
        UpdateControls();
        SetModified(true);
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}
