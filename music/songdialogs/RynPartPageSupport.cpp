/*
 * Gives pages free functions for reading settings, playing notes and dressing controls. The
 * readers walk from the application to the setting and return the caller's fallback when a link is
 * missing, so they also work before the settings exist. Auditions go from PlayPitches, which
 * compiles pitches into a temporary track, through PlayTrack to the application. The functions
 * keep no state of their own between calls.
 */
#include "music/songdialogs/RynPartPageSupport.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepEventState.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/theory/RynMusicTrack.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepSysColors.h"
#include "common/VrxTraceScope.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {
constexpr uint16_t kFileId = 2140;
}  // namespace

namespace rynpart {

// The fallback is used directly without a document host; with one it is passed on for the host to
// apply.
int32_t GeneralItem(int itemId, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDocHost* host = KepGetDocHost();
    return host != nullptr ? host->GetGeneralItem(itemId, fallback) : fallback;
}

KepColor DisplayColor(uint16_t element, KepColor fallback)
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    // Element 0 means that no display element is assigned, so it yields the fallback even when
    // settings exist.
    return display != nullptr && element != 0 ? display->GetColor(element) : fallback;
}

QFont DisplayFont(uint16_t element, const QFont& fallback)
{
    CVrxTraceScope trace(kFileId, 3);
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    const CKepDisplayElement* shown = display != nullptr && element != 0 ? display->GetElement(element) : nullptr;
    if (shown == nullptr)
        return fallback;
    const KepLogFont logFont = CKepDisplaySettings::GetElementLogFont(*shown);
    // Starts from the fallback so that its size and other attributes survive; only family, weight
    // and slant are replaced.
    QFont font = fallback;
    // An empty face name keeps the fallback's family. The stored name is in code page 1252 and is
    // converted first, or accented letters would be misread as UTF-8.
    if (!logFont.faceName.empty())
        font.setFamily(QString::fromStdString(Cp1252ToUtf8(logFont.faceName)));
    // The weight is reduced to a yes or no: 700 and above is bold, 600 is not.
    font.setBold(logFont.weight >= FW_BOLD);
    font.setItalic(logFont.italic != 0);
    return font;
}

bool SoundAction()
{
    CVrxTraceScope trace(kFileId, 4);
    const CRynApp* app = GetRynApp();
    return app != nullptr && app->GetSoundAction();
}

bool HasOutput(bool report)
{
    CVrxTraceScope trace(kFileId, 5);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->HasMidiOut(report);
}

void PlayTrack(const CRynMusicTrack& track, uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 6);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return;
    const CRynMusicTrack* tracks[] = {&track};
    const uint8_t channels[] = {channel};
    // The count of 1 must match the two one-element arrays above.
    app->PlayEvents(1, tracks, channels, true, 0xFFFF);
}

void PlayPitches(const std::vector<int>& pitches, int32_t length, int velocity, const CKepEventState* state,
                 uint8_t channel)
{
    CVrxTraceScope trace(kFileId, 7);
    // An empty chord ends here, before a track is built or the output is touched.
    if (pitches.empty())
        return;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    // The compiler writes into the track it was given above, so this has to come before PlayTrack.
    compiler.CompileBlock(state, pitches, length, velocity);
    PlayTrack(track, channel);
}

void ColourGrid(CKepPropGridCtrl& grid, KepColor text, KepColor back, int nameShare, int valueShare)
{
    CVrxTraceScope trace(kFileId, 8);
    // Only text and back come from the page; the remaining colours are the system's, read anew at
    // each call.
    grid.SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), true, text, back,
                   KepGetSysColor(COLOR_HIGHLIGHTTEXT), KepGetSysColor(COLOR_BTNSHADOW), false, true,
                   KepGetSysColor(COLOR_BTNFACE), back);
    grid.Reset(nameShare, valueShare, 2);
}

void TabOutOfGrid(CKepPropGridCtrl& grid, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 9);
    grid.FocusNeighbour(code, RynTabScope(&grid));
}

void SetupButtons(QWidget* page, std::vector<CKepButton*>& buttons, const std::vector<int>& ids,
                  const std::vector<uint32_t>& images)
{
    CVrxTraceScope trace(kFileId, 10);
    constexpr int kImageLeftOfText = 3;
    // Fills the vector that the loop below walks. Entries may be null, which is why each is tested
    // before its layout is set.
    KepSetupButtons(page, buttons, ids, images, 16, 16);
    for (CKepButton* button : buttons)
        if (button != nullptr)
            button->SetLayout(kImageLeftOfText);
}

// Both vectors are emptied first and stay the same length, one entry per text. "Off|On|Auto" with
// first -1 gives the values -1, 0, 1. An empty string still gives one entry with an empty text,
// and a bar at the end adds an empty last one.
void FillChoices(const std::string& items, int32_t first, std::vector<int32_t>& values,
                 std::vector<std::string>& texts)
{
    CVrxTraceScope trace(kFileId, 11);
    values.clear();
    texts.clear();
    size_t start = 0;
    for (int32_t value = first;; ++value) {
        const size_t bar = items.find('|', start);
        values.push_back(value);
        texts.push_back(items.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}

void ColourControl(QWidget* control, KepColor text, KepColor back)
{
    CVrxTraceScope trace(kFileId, 12);
    // KepColor holds red in its lowest byte, then green, then blue: 0xFF8040 becomes red 64, green
    // 128, blue 255. Passing the number straight to QColor would swap red and blue.
    const auto Rgb = [](KepColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    if (control == nullptr)
        return;
    // Works on a copy of the control's own palette, so roles not named below keep their colours.
    QPalette colours = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool enabled = group != QPalette::Disabled;
        const QColor ink = Rgb(enabled ? text : KepGetSysColor(COLOR_BTNSHADOW));
        const QColor ground = Rgb(enabled ? back : KepGetSysColor(COLOR_BTNFACE));
        // Different kinds of widget draw their text and ground with different roles, so all three
        // of each are set.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            colours.setColor(group, role, ink);
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            colours.setColor(group, role, ground);
    }
    control->setPalette(colours);
    // The drop-down list of a combo box is a widget of its own and is given the same palette
    // explicitly.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && combo->view() != nullptr)
        combo->view()->setPalette(colours);
}

} // namespace rynpart
