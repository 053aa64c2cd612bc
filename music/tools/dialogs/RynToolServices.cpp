/*
 * Common helpers for the tool dialogs: reading settings, playing patterns, colouring controls and
 * filling lists. They reach the application through GetRynApp and fall back to a default, or do
 * nothing, when it is not there, so dialogs need not check for it themselves. Sound takes one of
 * two ways, the general audition sample or a chord on a part's own sound, and a part pitch above
 * 127 means that there is none. List rows carry their pattern as user data, which FillList writes
 * and CurrentData reads.
 */
#include "music/tools/dialogs/RynToolServices.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepListBox.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/foundation/KepEventState.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/windows/KepDialog.h"
#include "framework/windows/KepPropertyPage.h"
#include "framework/settings/KepConfigManager.h"
#include "music/app/RynApp.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynConfigManager.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "music/tools/model/RynToolEntry.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QListWidget>
#include <QPalette>

namespace {
constexpr uint16_t kFileId = 2282;
}  // namespace

namespace ryntools {

// Null without an application, so callers have to check before they look up a type.
const CRynFormulaSettings* Formulas(bool chords)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetActiveFormulas(chords) : nullptr;
}

int32_t GeneralItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetGeneralItem(id, fallback) : fallback;
}

int FirstNote()
{
    CVrxTraceScope trace(kFileId, 3);
    const int note = GeneralItem(201, 1);
    // A stored value outside 1 to 12 counts as 1, so callers can use the result as a note without
    // checking: 0 and 13 both give 1.
    return note >= 1 && note <= 12 ? note : 1;
}

uint16_t Flats()
{
    CVrxTraceScope trace(kFileId, 4);
    return uint16_t(GeneralItem(202, 0x10A0));
}

int NamingStyle()
{
    CVrxTraceScope trace(kFileId, 5);
    return GeneralItem(203, 1);
}

bool GeneralItemOn(int id)
{
    CVrxTraceScope trace(kFileId, 6);
    return GeneralItem(id, 0) != 0;
}

bool LowerOctaves()
{
    CVrxTraceScope trace(kFileId, 7);
    return GeneralItem(212, 0) != 0;
}

bool SoundAction()
{
    CVrxTraceScope trace(kFileId, 8);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->GetSoundAction();
}

bool HasOutput(bool asking)
{
    CVrxTraceScope trace(kFileId, 9);
    CRynApp* app = GetRynApp();
    return app != nullptr && app->HasMidiOut(asking);
}

// A valid chord with a part is spelled here and played on that part's sound; scales, invalid
// patterns and part 0 go to the application's own sample.
void PlayPattern(uint32_t pattern, bool scale, uint16_t part)
{
    CVrxTraceScope trace(kFileId, 10);
    CRynApp* app = GetRynApp();
    if (app == nullptr)
        return;
    const CRynPattern chord(pattern);
    if (scale || part == 0 || !chord.IsValid()) {
        app->PlayChordSample(chord, scale);
        return;
    }
    // Half an octave below the part's reference pitch, so that the chord sits around it.
    const int reference = PartPitch(part);
    CRynPitchArray spelled;
    // A reference of 60 starts the chord at 54. Above 127 the part has no pitch to centre on, and
    // the audition pitch of the chord's root takes over.
    chord.Spell(spelled, reference <= 127 ? reference - 6 : app->GetAuditionPitch(int(chord.GetRoot()), false), false);
    std::vector<int> pitches;
    for (int i = 0; i < spelled.GetCount(); ++i)
        pitches.push_back(spelled.GetAt(i));
    PlayChordOnPart(part, pitches);
}

int PartPitch(uint16_t part)
{
    CVrxTraceScope trace(kFileId, 11);
    const CRynApp* app = GetRynApp();
    // 128 is one above the highest MIDI pitch, so callers can test for 127 or less before they use
    // it.
    return app != nullptr && part != 0 ? app->GetPartCentrePitch(part) : 128;
}

void PlayPitches(const std::vector<int>& pitches, bool scale)
{
    CVrxTraceScope trace(kFileId, 12);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // Without an application the store is null too, so the first test also protects the calls on
    // app further right. The same holds in PlayChordOnPart.
    if (store == nullptr || store->GetSoundSettings() == nullptr || pitches.empty() || !app->HasMidiOut(false))
        return;
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    // Scales and chords have separate audition voices, and only chords take a playing style.
    if (scale)
        compiler.CompileScaleSample(pitches, *store->GetSoundSettings(), app->GetAuditionVoice(true));
    else
        compiler.CompileChordSample(pitches, *store->GetSoundSettings(), app->GetAuditionVoice(false),
            app->GetChordStyle());
    const CRynMusicTrack* tracks[] = {&track};
    app->PlayEvents(1, tracks, nullptr, false, 0xFFFF);
}

const CKepDisplaySettings* DisplaySettings()
{
    CVrxTraceScope trace(kFileId, 13);
    CRynApp* app = GetRynApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    return store != nullptr ? store->GetDisplaySettings() : nullptr;
}

uint32_t DisplayColour(uint16_t element, uint32_t fallback)
{
    CVrxTraceScope trace(kFileId, 14);
    const CKepDisplaySettings* display = DisplaySettings();
    return display != nullptr ? display->GetColor(element) : fallback;
}

namespace {
// Colours hold red in the lowest byte, then green, then blue: 0xFF8040 becomes red 0x40, green
// 0x80 and blue 0xFF.
QColor ToQColor(uint32_t colour)
{
    CVrxTraceScope trace(kFileId, 15);
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}
} // namespace

void SetTextColour(QWidget* widget, uint32_t colour)
{
    CVrxTraceScope trace(kFileId, 16);
    if (widget == nullptr)
        return;
    // Works on a copy of the widget's palette, so the roles not named below, such as the
    // background, stay as they were.
    QPalette colours = widget->palette();
    // A disabled control keeps the grey text of the disabled state, so that it shows as off.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            colours.setColor(group, role, ToQColor(colour));
    widget->setPalette(colours);
}

void SetupButtons(CKepDialog* window, const std::vector<int>& ids, const std::vector<uint32_t>& images)
{
    CVrxTraceScope trace(kFileId, 17);
    // The buttons belong to the window, which deletes them with it.
    std::vector<CKepButton*> buttons;
    KepSetupButtons(window, buttons, ids, images, INT32_MIN, INT32_MIN);
    window->AddToolTips(ids);
}

// The same steps as for a dialog; property pages need their own overload because the window type
// differs.
void SetupButtons(CKepPropertyPage* window, const std::vector<int>& ids, const std::vector<uint32_t>& images)
{
    CVrxTraceScope trace(kFileId, 18);
    std::vector<CKepButton*> buttons;
    KepSetupButtons(window, buttons, ids, images, INT32_MIN, INT32_MIN);
    window->AddToolTips(ids);
}

void SetListColours(QWidget* list, uint32_t text, uint32_t background)
{
    CVrxTraceScope trace(kFileId, 19);
    if (list == nullptr)
        return;
    // Must come before the palette is read below. A palette copied earlier would still hold the
    // old text colour and put it back.
    SetTextColour(list, text);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, ToQColor(background));
    list->setPalette(colours);
}

// Returns the window's list box for the id, building one from the form's item when it is not yet
// of this class. Calling it again for the same id only changes the colours. Null means that no
// list could be made.
QListWidget* OwnList(QWidget* window, int id, uint32_t text, uint32_t background)
{
    CVrxTraceScope trace(kFileId, 28);
    // The cast gives null both for an id without a control and for a control of another class;
    // either way a new list is tried.
    auto* list = dynamic_cast<CKepListBox*>(KepGetDlgItem(window, id));
    if (list == nullptr) {
        list = new CKepListBox;
        if (!list->CreateFromItem(window, id)) {
            // A list that could not take the item's place is still owned here and has to be
            // deleted.
            delete list;
            return nullptr;
        }
    }
    list->SetColors(text, background);
    return list;
}

void SetInterfaceFont(QWidget* widget, bool large, bool bold)
{
    CVrxTraceScope trace(kFileId, 29);
    if (widget != nullptr)
        widget->setFont(VrxGetAppFont(large, bold));
}

uint32_t GroupTextColour()
{
    CVrxTraceScope trace(kFileId, 30);
    return CKepThemeXP().GetGroupTextColor();
}

void PlayChordOnPart(uint16_t trackId, const std::vector<int>& pitches, bool partChannel)
{
    CVrxTraceScope trace(kFileId, 20);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    // Part 0 means no part, and the chord is heard through the general audition.
    if (trackId == 0) {
        PlayPitches(pitches, false);
        return;
    }
    if (store == nullptr || store->GetSoundSettings() == nullptr || pitches.empty() || !app->HasMidiOut(false))
        return;
    // The part's set-up events; unless asked for, the channel it answers is not used and the
    // preview channel sounds (a channel of 128 sounds there too).
    CKepEventState setup;
    // Fills the set-up events as well as giving the channel, so it has to run before CompileChord
    // puts them ahead of the chord.
    const uint8_t channel = app->GetPartChannel(trackId, &setup);
    CRynMusicTrack track;
    CRynSampleCompiler compiler(&track);
    compiler.CompileChord(&setup, pitches, *store->GetSoundSettings());
    const CRynMusicTrack* tracks[] = {&track};
    // Channels 0 to 15 are passed on as they are; anything higher becomes 128.
    const uint8_t channels[] = {channel < 16 ? channel : uint8_t(128)};
    app->PlayEvents(1, tracks, partChannel ? channels : nullptr, true, 0xFFFF);
}

void CopyPattern(uint32_t pattern, bool scale)
{
    CVrxTraceScope trace(kFileId, 21);
    if (CRynApp* app = GetRynApp())
        app->CopyFormulaToClipboard(scale, pattern);
}

std::string Text(int stringId, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 22);
    CRynApp* app = GetRynApp();
    std::string text = app != nullptr ? app->LoadExpandedString(stringId) : std::string();
    // A string that is missing or empty gives way to the fallback, so the fallback must not be
    // null.
    return text.empty() ? fallback : text;
}

std::string CopyButtonText(bool scale)
{
    CVrxTraceScope trace(kFileId, 32);
    return Text(int(CRynApp::GetCopyFormulaLabel(scale, false)), scale ? "Copy Scale" : "Copy Chord");
}

uint32_t CopyButtonImage(bool scale)
{
    CVrxTraceScope trace(kFileId, 33);
    return CRynApp::GetCopyFormulaLabel(scale, true);
}

std::string KindWord(bool chords)
{
    CVrxTraceScope trace(kFileId, 23);
    return chords ? "Chord" : "Scale";
}

void ReplaceInTitle(QWidget* window, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 24);
    QString title = window->windowTitle();
    // Replaces every "%s" in the title. The placeholder is gone afterwards, so a second call with
    // another word changes nothing.
    title.replace(QStringLiteral("%s"), QString::fromStdString(word));
    window->setWindowTitle(title);
}

// Refills the list and returns the pattern that ends up selected, 0 for an empty list. Since
// signals are blocked, the caller has to act on the new selection itself.
uint32_t FillList(QListWidget* list, const std::vector<RynToolEntry>& entries, uint32_t keep)
{
    CVrxTraceScope trace(kFileId, 25);
    // Repainting stays off until the rows and the selection are complete, which avoids flicker.
    list->setUpdatesEnabled(false);
    const QSignalBlocker quiet(list);
    list->clear();
    for (const RynToolEntry& entry : entries) {
        // Passing the list to the constructor adds the row and hands its ownership to the list.
        // The names are held in code page 1252 and must be converted for Qt.
        auto* item = new QListWidgetItem(QString::fromStdString(Cp1252ToUtf8(entry.text)), list);
        item->setData(Qt::UserRole, qlonglong(entry.pattern));
    }
    // The pattern to keep may no longer be among the entries; the first row is then chosen, as it
    // is when keep is 0.
    if (keep == 0 || !ListBoxSelectByData(list, intptr_t(keep))) {
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
    list->setUpdatesEnabled(true);
    return CurrentData(list);
}

uint32_t CurrentData(const QListWidget* list)
{
    CVrxTraceScope trace(kFileId, 26);
    const QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
    // The data was stored as a 64-bit number, so a pattern using its top bit comes back unchanged.
    // 0 stands for no selection.
    return item != nullptr ? uint32_t(item->data(Qt::UserRole).toLongLong()) : 0;
}

void FillKeys(QComboBox* combo, bool romanFirst)
{
    CVrxTraceScope trace(kFileId, 27);
    // Clearing and adding rows moves the box's current index, which would otherwise be reported as
    // a choice by the user.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // This row shifts the keys to rows 1 to 12, and callers tell it from a key by its data of 0.
    if (romanFirst)
        combo->addItem(QStringLiteral(" (I)"), 0);
    for (int i = 1; i <= 12; ++i) {
        // The rows start from the configured first note, so a row number is not a note; the note
        // itself goes in as the row's data.
        const int note = AddInterval(i, FirstNote());
        combo->addItem(QString::fromStdString(" " + GetNoteName(SpellNote(note, Flats()))), note);
    }
}

} // namespace ryntools
