/*
 * Fills the Qt combo boxes and list boxes from which a MIDI channel or a pitch is picked. Both
 * fillers empty the control, build each text with a leading space, turn it from Cp1252 into UTF-8
 * for Qt and store the number as item data. Callers should go by that data: the position differs
 * from it once channels are masked out, an automatic entry comes first or the notes are inserted
 * in reverse.
 */
#include "music/app/MidiListFill.h"

#include "common/VrxFormat.h"
#include "framework/devices/KepMidiDevices.h"
#include "music/basics/NoteNames.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QListWidget>

#include <string>

namespace {
constexpr uint16_t kFileId = 2370;
constexpr unsigned kAutoText = 10313;
constexpr unsigned kChannelText = 10338;

// Appends the item to a combo box or a list box.
void AddItem(QWidget* control, bool combo, const std::string& text, int data)
{
    CVrxTraceScope trace(kFileId, 1);
    const QString shown = QString::fromStdString(Cp1252ToUtf8(text));
    if (combo) {
        if (auto* box = qobject_cast<QComboBox*>(control))
            box->addItem(shown, data);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        // Constructing the item with the list as its parent appends it and hands it to the list,
        // which deletes it when cleared.
        auto* item = new QListWidgetItem(shown, list);
        item->setData(Qt::UserRole, data);
    }
}
} // namespace

void FillChannelList(QWidget* control, bool fromOne, bool combo, uint16_t mask, bool withAuto)
{
    CVrxTraceScope trace(kFileId, 2);
    // The flag and the real type of the control must agree, otherwise nothing is cleared or added.
    if (auto* box = qobject_cast<QComboBox*>(control); combo && box != nullptr)
        box->clear();
    else if (auto* list = qobject_cast<QListWidget*>(control); !combo && list != nullptr)
        list->clear();
    else
        return;
    if (withAuto)
        AddItem(control, combo, " " + KepLoadString(kAutoText), kMidiAutoChannelData);
    const std::string format = KepLoadString(kChannelText);
    for (int channel = 0; channel < 16; ++channel) {
        // Only the shown number shifts: channel 9 counted from one reads 10 but still carries 9.
        if ((mask & MidiChannelBit(channel)) != 0)
            AddItem(control, combo, " " + VrxFormatText(format, {channel + (fromOne ? 1 : 0)}), channel);
    }
}

void FillNoteList(QComboBox* combo, uint16_t preference, bool lowerOctave, bool insert)
{
    CVrxTraceScope trace(kFileId, 3);
    if (combo == nullptr)
        return;
    combo->clear();
    for (int pitch = 0; pitch < 128; ++pitch) {
        const QString text = QString::fromStdString(Cp1252ToUtf8(" " + FormatPitch(pitch, preference, lowerOctave)));
        if (insert)
            combo->insertItem(0, text, pitch);
        else
            combo->addItem(text, pitch);
    }
}
