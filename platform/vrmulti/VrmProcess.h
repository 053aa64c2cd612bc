#pragma once
#include <string>
#include <vector>

// The full path of this program, empty when it cannot be read.
std::string VrmProgramPath();
// Starts a program with an argument vector (the first argument its own path), never through
// a shell, in a session of its own; true when it started.
bool VrmStartProgram(const std::vector<std::string>& arguments);
