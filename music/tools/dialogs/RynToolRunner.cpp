#include "music/tools/dialogs/RynToolRunner.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "music/app/RynApp.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"

namespace {
constexpr uint16_t kFileId = 2224;
constexpr int kNotesToChords = 60032;
constexpr int kNotesToScales = 60033;
constexpr int kGuitarChord = 60037;
} // namespace

bool RynRunToolCommand(int command, bool test)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    QWidget* parent = app != nullptr ? app->GetFrame() : nullptr;
    if (test)
        return command == kNotesToChords || command == kNotesToScales || command == kGuitarChord;
    switch (command) {
    case kNotesToChords:
    case kNotesToScales: {
        CRynNotesToPatternsDlg dialog(parent);
        dialog.Setup(command == kNotesToChords, 0, 0, false);
        dialog.DoModal();
        return true;
    }
    case kGuitarChord: {
        CRynGuitarChordDlg dialog(parent);
        dialog.Setup(0, 0, 0, 0);
        dialog.DoModal();
        return true;
    }
    default:
        return false;
    }
}
