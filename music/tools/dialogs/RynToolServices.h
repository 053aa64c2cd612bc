#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CKepDialog;
class CKepDisplaySettings;
class CKepPropertyPage;
class CRynFormulaSettings;
class QComboBox;
class QListWidget;
class QWidget;
struct RynToolEntry;

// What every tool dialog asks of the application: the chord or scale types in force, the
// note-naming options, the sound switches, and playing or copying a chord or scale.
namespace ryntools {
const CRynFormulaSettings* Formulas(bool chords);
int FirstNote();        // general item 201: the note chromatic lists start from, 1-12
uint16_t Flats();       // general item 202: the black keys named by their flats
int NamingStyle();      // general item 203
bool LowerOctaves();    // general item 212: octave numbers one lower
int32_t GeneralItem(int id, int32_t fallback);
bool GeneralItemOn(int id);
bool SoundAction();     // chords and scales sound after a selection
// The workspace's display settings, null without a running program.
const CKepDisplaySettings* DisplaySettings();
// The colour of a display element, or the fallback without display settings.
uint32_t DisplayColour(uint16_t element, uint32_t fallback);
// A control's text in a display colour: a label's, a button's or a list's.
void SetTextColour(QWidget* widget, uint32_t colour);
// Framework buttons with their images in place of a window's push buttons; each button's text
// becomes its tooltip.
void SetupButtons(CKepDialog* window, const std::vector<int>& ids, const std::vector<uint32_t>& images);
void SetupButtons(CKepPropertyPage* window, const std::vector<int>& ids, const std::vector<uint32_t>& images);
// A list's text and background in display colours.
void SetListColours(QWidget* list, uint32_t text, uint32_t background);
// Puts the framework's list in place of a list of the window's form, in the given text and
// background colours; null when the form has no such item.
QListWidget* OwnList(QWidget* window, int id, uint32_t text, uint32_t background);
// The program's interface font, large or small, normal or bold, on a control.
void SetInterfaceFont(QWidget* widget, bool large, bool bold);
// The text colour of group-box captions in the visual theme.
uint32_t GroupTextColour();
// Whether a MIDI output is open; asking shows the message that none is.
bool HasOutput(bool asking);
// A chord or scale with the preview sound; a chord with a part (its track id) sounds with the
// part's set-up from the part's reference pitch, as the song plays it.
void PlayPattern(uint32_t pattern, bool scale, uint16_t part = 0);
// The reference pitch of a part's range for chord previews; 128 when it has none.
int PartPitch(uint16_t part);
// Pitches as they stand, with the chord (or scale) preview sound.
void PlayPitches(const std::vector<int>& pitches, bool scale);
// A chord's pitches with the set-up of a chord part (the song's volume and reverb), on the
// preview channel, or on the part's own channel when asked and it has one; without a part (0)
// with the chord preview sound.
void PlayChordOnPart(uint16_t trackId, const std::vector<int>& pitches, bool partChannel = false);
// The chord or scale type with its root on the clipboard.
void CopyPattern(uint32_t pattern, bool scale);
// The string of an id, "%s" replaced by the word when one is given.
std::string Text(int stringId, const char* fallback);
// The caption and the image of a copy button: "Copy Scale" or "Copy Chord".
std::string CopyButtonText(bool scale);
uint32_t CopyButtonImage(bool scale);
std::string KindWord(bool chords); // "Chord" or "Scale"
void ReplaceInTitle(QWidget* window, const std::string& word);
// Fills a list with entries, keeping the selection on the same pattern when it stays listed,
// else on the first entry; answers the selected pattern (0 for none).
uint32_t FillList(QListWidget* list, const std::vector<RynToolEntry>& entries, uint32_t keep);
// The pattern of a list's current entry, 0 for none. A list reports its new current entry
// before it marks it selected, so this reads the current entry, not the selection.
uint32_t CurrentData(const QListWidget* list);
// The key combo box: the twelve notes from the first note, each with its pitch class.
void FillKeys(QComboBox* combo, bool romanFirst);
} // namespace ryntools
