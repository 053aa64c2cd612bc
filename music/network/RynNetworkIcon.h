#pragma once
#include <QPixmap>
#include <QRect>

#include <cstdint>

class QWidget;

// The icons the network dialogs paint where their forms hold a placeholder: the placeholder's
// rectangle is taken and the placeholder hidden.
QRect RynTakePlaceholder(QWidget* dialog, int controlId);
// The 32-pixel picture of an image id of the program's icons; null when there is none.
QPixmap RynNetworkIcon(uint32_t imageId);
