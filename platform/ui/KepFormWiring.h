#pragma once

class QAbstractItemView;
class QRadioButton;
class QWidget;

// Makes the standard controls under root notify their owner as the program's controls do:
// buttons BN_CLICKED, combo boxes CBN_SELCHANGE on a choice, edits EN_CHANGE, list boxes
// LBN_SELCHANGE. Controls without a numeric id stay silent.
void KepWireFormNotifications(QWidget* root);

// A list given the focus by the keyboard only shows where the keyboard is: no entry becomes
// current (and so chosen) until the user picks one, with the mouse or a key. Every list of a
// form gets this from KepWireFormNotifications; lists made in code call it themselves.
void KepKeepListUnchosenOnFocus(QAbstractItemView* list);

// An arrow key on the radio button focuses the neighbouring button of its group, then clicks it,
// so that the owner can move the focus on from its click as it does for a mouse click. Every
// radio button of a form gets this from KepWireFormNotifications.
void KepClickRadioOnArrows(QRadioButton* radio);
