#pragma once

class QPoint;
class QString;
class QWidget;

// Qt places a tip off the point it is given and lets it fade out; controls whose tips stand at
// an exact place and go the moment the pointer moves use these instead.
// Shows text for owner with its top-left corner exactly at the global point, for shownMs.
void KepShowTipAt(const QPoint& at, const QString& text, QWidget* owner, int shownMs);
// Takes a shown tip away at once.
void KepHideTipNow();
// The tip window on the screen, or null.
QWidget* KepShownTip();
