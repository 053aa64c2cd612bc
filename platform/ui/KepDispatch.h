#pragma once
#include "platform/ui/UiDefs.h"

class QObject;
class QWidget;

// Sends a message now and answers the target's result; 0 when the target is none or
// answers no numbered messages.
LRESULT KepSendMessage(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues a message for the target; it is delivered from the event loop unless the target
// has been destroyed by then. False when there is no target.
bool KepPostMessage(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers every message posted so far, and those that they post in turn.
void KepDeliverPosted();

// The control id of a widget: its object name read as a decimal number, 0 when it is none.
int KepControlId(const QWidget* control);
void KepSetControlId(QWidget* control, int id);
// The descendant of parent whose control id is id, at any depth; null when there is none.
QWidget* KepGetDlgItem(const QWidget* parent, int id);
// Puts a control in the place of parent's item id, which it deletes: the item's container,
// rectangle, id, stacking and tab order. False, and nothing changed, when there is no item.
bool KepReplaceDlgItem(const QWidget* parent, int id, QWidget* replacement);
// Sends WM_COMMAND (control id, code) with the control as second parameter to the
// control's parent window, as child controls notify their owner. Answers the result.
LRESULT KepNotifyParent(QWidget* control, uint16_t code);
// Posts the same notification; it arrives from the event loop.
bool KepPostNotify(QWidget* control, uint16_t code);
// The nearest ancestor of a control that answers numbered messages: its owner.
QWidget* KepOwnerOf(const QWidget* control);
// Sends WM_COMMAND (command id, code 0) to a window as a menu choice does.
LRESULT KepSendCommand(QObject* target, int commandId, uint16_t code = 0);
