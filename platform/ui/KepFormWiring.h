#pragma once

class QWidget;

// Makes the standard controls under root notify their owner as the program's controls do:
// buttons BN_CLICKED, combo boxes CBN_SELCHANGE on a choice, edits EN_CHANGE, list boxes
// LBN_SELCHANGE. Controls without a numeric id stay silent.
void KepWireFormNotifications(QWidget* root);
