#pragma once
#include <string>
#include <vector>

class QWidget;

// Dialog forms by resource id: "<id>.ui" in the form folders, searched in order. Each
// control's object name is its control id. The program's compiled-in forms (":/dialogs")
// come first unless the folder list is replaced.
namespace KepForms {
void SetFolders(const std::vector<std::string>& folders);
void AddFolder(const std::string& folder);
const std::vector<std::string>& Folders();
bool Exists(int formId);
// The form's window title in Windows-1252, read without building it; empty when none.
std::string Title(int formId);
// Builds the form's widget tree as a child of parent (a plain child widget, never a top
// window of its own); null when no folder holds a readable form of that id.
QWidget* Load(int formId, QWidget* parent);
}  // namespace KepForms
