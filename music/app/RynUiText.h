#pragma once
#include <string>
#include <vector>

class QComboBox;
class QWidget;

// Texts of the music dialogs and pages: string-table texts and their "|" fields, list items
// with their data, the Windows-1252 texts of controls and the program's message boxes.
std::string RynUiString(unsigned id);
std::string RynUiField(unsigned id, size_t index);
void RynUiAddItem(QComboBox* combo, const std::string& text, long long data);
// The text a label, button, group box or window shows; a list's or combo box's current item.
std::string RynUiControlText(const QWidget* control);
void RynUiSetText(QWidget* control, const std::string& text);
// Replaces every "%s" of the text.
std::string RynUiReplace(std::string text, const std::string& value);
// Shows a message of the string table with its fields; answers the button chosen.
int RynUiMessage(int stringId, const std::vector<std::string>& fields, unsigned style);
