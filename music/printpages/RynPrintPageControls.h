#pragma once
#include <cstdint>
#include <string>

class QWidget;

// Small helpers the chord and lyric sheet pages share for their form's controls.
namespace RynPrintPageControls {
// Fills a combo box with the "|"-separated items of a string, each after one blank.
void FillFromString(QWidget* combo, uint32_t stringId, bool leadingBlank = true);
void AddItem(QWidget* combo, const std::string& text, int data);
void Select(QWidget* combo, int index);
int Selection(QWidget* combo);
// The item whose data is the value, -1 for none; the data of the selection, or the fallback.
void SelectData(QWidget* combo, int data);
int SelectionData(QWidget* combo, int fallback);
void Check(QWidget* box, bool on);
bool IsChecked(QWidget* box);
void Enable(QWidget* item, bool on);
} // namespace RynPrintPageControls
