#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>

#include <cstdint>
#include <string>
#include <vector>

class CKepButton;
class CKepEventState;
class CKepPropGridCtrl;
class CRynMusicTrack;
class QWidget;

// What the part setup pages share: settings they read, the colours of their grids, moving the
// focus out of a grid, and playing an audition.
namespace rynpart {

// A general option of the program (percent display, note names), or the fallback.
int32_t GeneralItem(int itemId, int32_t fallback);
// The colour of a display element, or the fallback without settings.
KepColor DisplayColor(uint16_t element, KepColor fallback);
// The face, weight and slant of a display element on the fallback font, or the fallback
// itself without settings.
QFont DisplayFont(uint16_t element, const QFont& fallback);
// The sound settings' "Action" switch.
bool SoundAction();
// Whether a MIDI output is open; with report the user is told when none is.
bool HasOutput(bool report);
// Plays a prepared track at once on the channel (128 for the preview channel).
void PlayTrack(const CRynMusicTrack& track, uint8_t channel);
// Plays pitches together with the set-up events as the start state.
void PlayPitches(const std::vector<int>& pitches, int32_t length, int velocity, const CKepEventState* state,
                 uint8_t channel);
// The grid in the page's colours, with its columns in the proportion given.
void ColourGrid(CKepPropGridCtrl& grid, KepColor text, KepColor back, int nameShare, int valueShare);
// A control's text and ground in the given colours, greyed in the system's colours when disabled.
void ColourControl(QWidget* control, KepColor text, KepColor back);
// The grid's Tab, back and forward notifications move the focus to the page's neighbouring control,
// round the page's own controls.
void TabOutOfGrid(CKepPropGridCtrl& grid, uint16_t code);
// Framework buttons with their images left of their texts in place of the page's items.
void SetupButtons(QWidget* page, std::vector<CKepButton*>& buttons, const std::vector<int>& ids,
                  const std::vector<uint32_t>& images);
// A "|"-separated list as values from first on and their texts.
void FillChoices(const std::string& items, int32_t first, std::vector<int32_t>& values,
                 std::vector<std::string>& texts);

} // namespace rynpart
