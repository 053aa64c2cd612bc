#pragma once
#include <string>

class QWidget;

// The folder browser starting at path (when shorter than 260 characters). True when the
// user picked a folder; path then holds it.
bool KepBrowseFolder(std::string& path, const std::string& title, QWidget* owner);
