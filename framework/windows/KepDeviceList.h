#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

// Fills a device chooser (a combo box, emptied first, or a list box, added to) with " " and
// each name, the identifier stored with each item; only the first entry when asked. The two
// lists must be of equal length.
void KepFillDeviceList(QWidget* window, bool combo, const std::vector<uint32_t>& ids,
                       const std::vector<std::string>& names, bool firstOnly);
