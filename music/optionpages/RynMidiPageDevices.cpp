// The dialogs the MIDI page opens unless a caller names others: device details with their
// calibration, and the thru sheet.
#include "music/optionpages/RynMidiPage.h"

#include "music/recording/dialogs/RynDeviceCalibDlg.h"
#include "music/recording/dialogs/RynDeviceCapsDlg.h"
#include "music/recording/dialogs/RynThruSheet.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2272;
}  // namespace

// Each dialog is modal and lives on the stack of its own function. The caller's record or settings
// receive the result only after OK, so an answer of false means there is nothing to store.
RynMidiPageDialogs RynDefaultMidiPageDialogs()
{
    CVrxTraceScope trace(kFileId, 1);
    RynMidiPageDialogs dialogs;
    dialogs.outputDetails = [](QWidget* parent, uint32_t deviceId, const std::string& name, bool pending,
                               RynMidiOutputRecord& record) {
        CRynDeviceCapsDlg dialog(parent);
        dialog.SetupOutput(deviceId, name, pending, record);
        // Calibration opens over the details dialog and writes into the record that dialog passes
        // in. Cancelling it leaves that record alone. The recording sources are fetched anew each
        // time it opens.
        dialog.SetCalibration([](QWidget* owner, uint32_t id, const std::string& device, RynMidiOutputRecord& result) {
            CRynDeviceCalibDlg calibration(owner);
            calibration.Setup(id, device, RynGetMidiDeviceHooks().recordingSources());
            if (calibration.DoModal() != IDOK)
                return false;
            calibration.GetResult(result);
            return true;
        });
        // OK without a change is answered like Cancel.
        if (dialog.DoModal() != IDOK || !dialog.IsModified())
            return false;
        record = dialog.GetOutputRecord();
        return true;
    };
    dialogs.inputDetails = [](QWidget* parent, uint32_t deviceId, const std::string& name, int numbering,
                              RynMidiInputRecord& record) {
        CRynDeviceCapsDlg dialog(parent);
        // The page's starting value -1 counts as numbering from 0, like 0 itself.
        dialog.SetupInput(deviceId, name, numbering == 1, record);
        if (dialog.DoModal() != IDOK || !dialog.IsModified())
            return false;
        record = dialog.GetInputRecord();
        return true;
    };
    dialogs.thru = [](QWidget* parent, CRynMidiSettings& settings, uint32_t thruMode) {
        CRynThruSheet sheet(CRynThruSheet::kCaption, parent);
        sheet.Setup(settings, thruMode != 0);
        if (sheet.DoModal() != IDOK)
            return false;
        // The fields are copied one by one because settings also holds devices, timer and display
        // values that must stay as they are. OnThru copies the same list back to the page's
        // settings.
        const CRynMidiSettings& thru = sheet.GetThruRecord();
        settings.workspaceThru = thru.workspaceThru;
        settings.retainDeactivated = thru.retainDeactivated;
        settings.recordingThru = thru.recordingThru;
        settings.updateSetup = thru.updateSetup;
        settings.updateDefault = thru.updateDefault;
        settings.thruDevice = thru.thruDevice;
        settings.thruChannel = thru.thruChannel;
        settings.thruEvents = thru.thruEvents;
        return true;
    };
    return dialogs;
}
