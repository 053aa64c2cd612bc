/*
 * Maps a tool command to its dialog and runs it modally, after first settling whether the command
 * is a tool at all. Each dialog is a local object that gets its starting data, runs and is
 * destroyed on leaving its case. The metronome alone also loads settings before it opens and
 * stores them afterwards.
 */
#include "music/tools/dialogs/RynToolRunner.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepFrame.h"
#include "framework/settings/KepHiddenSettings.h"
#include "music/app/RynApp.h"
#include "music/settings/RynConfigManager.h"
#include "music/tools/dialogs/RynChordsToScalesDlg.h"
#include "music/tools/dialogs/RynGuitarChordDlg.h"
#include "music/tools/dialogs/RynMetronomeDlg.h"
#include "music/tools/dialogs/RynNextChordDlg.h"
#include "music/tools/dialogs/RynNotesToPatternsDlg.h"
#include "music/tools/dialogs/RynRelationsDlg.h"
#include "music/tools/dialogs/RynSynoPatternsDlg.h"
#include "music/tools/dialogs/RynTransposePatternsDlg.h"

namespace {
constexpr uint16_t kFileId = 2224;
constexpr int kNotesToChords = 60032;
constexpr int kNotesToScales = 60033;
constexpr int kChordsToScales = 60034;
constexpr int kRelations = 60035;
constexpr int kMetronome = 60036;
constexpr int kGuitarChord = 60037;
constexpr int kChordSynonyms = 60038;
constexpr int kScaleSynonyms = 60039;
constexpr int kNextChord = 60040;
constexpr int kTransposeChords = 60041;
} // namespace

bool RynRunToolCommand(int command, bool test)
{
    CVrxTraceScope trace(kFileId, 1);
    // This list decides which ids are tools, for the test and for the run. A new tool has to be
    // added here and in the second switch; added here alone it would open the transpose dialog,
    // which is the default there.
    switch (command) {
    case kNotesToChords:
    case kNotesToScales:
    case kChordsToScales:
    case kRelations:
    case kMetronome:
    case kGuitarChord:
    case kChordSynonyms:
    case kScaleSynonyms:
    case kNextChord:
    case kTransposeChords:
        break;
    default:
        return false;
    }
    // Answers before the application is fetched or a dialog built, so asking has no side effects.
    if (test)
        return true;
    CRynApp* app = GetRynApp();
    QWidget* parent = app != nullptr ? app->GetFrame() : nullptr;
    switch (command) {
    case kNotesToChords:
    case kNotesToScales: {
        CRynNotesToPatternsDlg dialog(parent);
        dialog.Setup(command == kNotesToChords, 0, 0, false);
        dialog.DoModal();
        break;
    }
    case kChordsToScales: {
        CRynChordsToScalesDlg dialog(parent);
        dialog.Setup({}, 0);
        dialog.DoModal();
        break;
    }
    case kRelations: {
        CRynRelationsDlg dialog(parent);
        dialog.SetPatterns({}, {}, 0);
        dialog.DoModal();
        break;
    }
    case kNextChord: {
        CRynNextChordDlg dialog(parent);
        dialog.DoModal();
        break;
    }
    case kMetronome: {
        CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
        // These values serve only when there are no hidden settings; otherwise the loop below
        // overwrites them.
        int32_t items[CRynMetronomeDlg::MetronomeItemCount] = {1200, 0x0404, 0, 0, 1};
        for (int i = 0; i < CRynMetronomeDlg::MetronomeItemCount && hidden != nullptr; ++i)
            items[i] = hidden->GetItem(CRynMetronomeDlg::MetronomeItemId(i));
        CRynMetronomeDlg dialog(items, parent);
        dialog.DoModal();
        // Kept however the dialog ended.
        for (int i = 0; i < CRynMetronomeDlg::MetronomeItemCount && store != nullptr; ++i) {
            // Values are read back by item id from the closed dialog, which still exists as a
            // local. Without a settings store the loop does not run and the changes are dropped.
            const uint16_t item = CRynMetronomeDlg::MetronomeItemId(i);
            store->SetHiddenItem(item, dialog.GetItemValue(item));
        }
        break;
    }
    case kGuitarChord: {
        CRynGuitarChordDlg dialog(parent);
        dialog.Setup(nullptr, 0, 0, 0);
        dialog.DoModal();
        break;
    }
    case kChordSynonyms:
    case kScaleSynonyms: {
        // One class serves both commands, and the flag picks scales.
        CRynSynoPatternsDlg dialog(command == kScaleSynonyms, parent);
        // Opened from the menu there is no pattern to preselect and no part to play on.
        dialog.Setup(0, 0);
        dialog.DoModal();
        break;
    }
    default: {
        CRynTransposePatternsDlg dialog(false, parent);
        dialog.DoModal();
        break;
    }
    }
    // Tells that the command was handled, whichever way the dialog was closed.
    return true;
}
