#pragma once
#include <string>
#include <vector>

class QComboBox;
class QWidget;

// Text helpers the option pages share: string-table texts and their "|" fields, and the
// Windows-1252 texts of controls.
std::string RynPageString(unsigned id);
std::string RynPageField(unsigned id, size_t index);
std::string RynControlText(const QWidget* control);
void RynAddComboItem(QComboBox* combo, const std::string& text, long long data);
// Shows a message of the string table through the application; answers its button.
int RynPageMessage(int stringId, const std::vector<std::string>& fields, unsigned style);
