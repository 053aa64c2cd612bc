#pragma once
#include <cstdint>

#include "platform/gdi/KepGdiTypes.h"

class QColor;
class QComboBox;
class QPainter;
class QRect;
class QString;
class QListWidget;
class QWidget;

// Small helpers on list boxes, combo boxes and windows that the whole program shares. The
// item data of a row is its Qt::UserRole value.

// Selects the first row whose item data equals the value, without notifying the owner;
// false, with no row selected, when no row has it.
bool ListBoxSelectByData(QListWidget* list, intptr_t value);
bool ComboBoxSelectByData(QComboBox* combo, intptr_t value);
// The item data of the selected row; the fallback when no row is selected.
intptr_t ListBoxGetSelData(const QListWidget* list, intptr_t fallback);
intptr_t ComboBoxGetSelData(const QComboBox* combo, intptr_t fallback);

// Appends the outline faces of the ANSI (0) or symbol (2) character set, each a blank and
// the name; with clear, empties the box first.
void FillFontCombo(QComboBox* combo, bool clear, int charset);
// Selects the font box entry of a face (a blank and the name), appending the entry when the
// system lacks the face so that it shows and stays stored; an empty face selects nothing.
void SelectFontComboFace(QComboBox* combo, const QString& face);
// Empties the box, adds items 0 to last of "(none)|Next Page|Odd Page" and selects one
// (-1 for none).
void FillChoiceCombo(QComboBox* combo, int last, int select);

// The rectangle of a dialog form in dialog units (its pixel layout read back at the
// interface font's base units); false when no form has the id.
bool GetDialogTemplateRect(KepRect& rect, int formId);
// The parent of a child window, the owner of a top-level window; null when none.
QWidget* GetParentOrOwner(const QWidget* window);

// The system's focus outline: every other pixel of the rectangle's edge turned by the colour
// (white inverts it), so it shows on any field and drawing it twice removes it.
void DrawFocusDots(QPainter& painter, const QRect& r, const QColor& turn);
