#pragma once

// Shows the dialog of a tool command (60032-60041) modally over the main window; false for
// another id. With test set it only answers whether it has that tool. The application
// installs it as its tool runner.
bool RynRunToolCommand(int command, bool test);
