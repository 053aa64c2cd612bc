#pragma once
#include <cstddef>
#include <string>

class QWidget;

// Opens a file or a web address with the desktop's default handler. Answers a value above
// 32 when the desktop took it, 2 (not found) for an empty or unknown target, 31 (no
// handler) when it refused. The program cannot keep a window from being activated here;
// activate is accepted for the callers' sake.
int VrxShellOpen(const std::string& target, bool activate);

// The desktop's folder browser, starting at buffer's folder when it names one and
// titled with title (Windows-1252). True when the user picked a folder: the buffer then
// holds its path as the file system spells it, unless the path has size characters or more, in which case the buffer
// keeps its old text. False on cancel.
bool VrxBrowseForFolder(std::string& buffer, size_t size, const std::string& title, QWidget* owner);
