#pragma once
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class CKepComboBox;
class CKepDropValueCtrl;
class QColor;
class QString;
class QWidget;

// Puts a control of the dialog's own in place of a placeholder item of its form: same
// rectangle, id, stacking and tab order. False when the form has no such item.
bool RynReplaceItem(QWidget* replacement, QWidget* parent, int itemId);
// Moves the focus to the tab stop before or after a control, as a control that gives up the
// keyboard focus asks its owner. On a page the stops go round that page.
void RynFocusPast(QWidget* control, bool previous);
// Where a control's own Tab goes round: the page it stands on, else its window.
QWidget* RynTabScope(QWidget* control);
// The colour of a display element of the screen settings; the fallback without them.
QColor RynElementColor(uint16_t element, const QColor& fallback);
// The same colour as the drawing code takes it.
KepColor RynElementKepColor(uint16_t element, const QColor& fallback);
// A general item of the program's settings, through the document host; the fallback without one.
int32_t RynHostGeneralItem(int id, int32_t fallback);
// Rectangles of a control's design in dialog units, in pixels of the font.
int RynDialogUnitsX(const QWidget* widget, int units);
int RynDialogUnitsY(const QWidget* widget, int units);
// A text of a form with "#Bar#" worded as the options say ("Bar" without them).
std::string RynExpandBarWord(const std::string& text);
// The same for a control's text (a group box's title, a button's caption) or the window title.
void RynExpandItemText(QWidget* dialog, int itemId);
void RynExpandWindowTitle(QWidget* dialog);
// Windows-1252 text for a control, and back.
QString RynQText(const std::string& text);
std::string RynCpText(const QString& text);
// Makes the radio buttons of the ids one group of their own: choosing one clears only the
// others of the group, as the first button of a group in a form sets them apart.
void RynGroupRadios(QWidget* dialog, std::initializer_list<int> ids);
// A check box's or radio button's state.
void RynCheck(QWidget* button, bool checked);
bool RynIsChecked(const QWidget* button);
// A style chooser's rows: the text for no style first, then each style name behind a blank; a
// name the list lacks is shown behind " ?? " when it is chosen.
void RynFillStyleList(CKepDropValueCtrl& list, const std::vector<std::string>& names, const std::string& noneText);
// The Up and Down keys of a closed style chooser step to the neighbouring style: true when
// the chosen row changed.
bool RynStepStyleList(CKepDropValueCtrl& list, uint16_t code);
// Puts the program's combo box, in the given text colour on the window colour and greyed in
// the system's colours while disabled, in place of a drop-down list of the form; it tells its
// owner of a choice as the form's list did. Null when the form has no such item.
CKepComboBox* RynOwnComboBox(QWidget* dialog, int itemId, KepColor text);
