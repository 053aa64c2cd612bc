#pragma once
#include <string>

class QComboBox;
class QWidget;

// Texts of the recording dialogs: string-table texts and their "|" fields, list items with
// their data, and the program's message boxes.
std::string RynRecString(unsigned id);
std::string RynRecField(unsigned id, size_t index);
void RynRecAddItem(QComboBox* combo, const std::string& text, long long data);
void RynRecSetText(QWidget* control, const std::string& text);
std::string RynRecText(const QWidget* control);
// Replaces every "%s" of the text.
std::string RynRecReplace(std::string text, const std::string& value);
#include <vector>
// Shows a message of the string table with its fields; answers the button chosen.
int RynRecMessage(int stringId, const std::vector<std::string>& fields, unsigned style);
