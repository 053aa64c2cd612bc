#pragma once
#include "framework/document/KepDocHost.h"

#include <string>
#include <vector>

class QWidget;

// The texts and questions of the song dialogs.
// The text of a string id with its "#bar#" words spelled out.
std::string RynDialogText(int stringId);
// Field index (from 0) of a text whose fields are separated by "|"; empty past the end.
std::string RynTextField(const std::string& text, int index);
// A message through the document host (tests answer it); Cancel without a host.
int RynAsk(int stringId, const std::vector<KepMessageField>& fields, unsigned style);
// A count with its noun, singular for one: "1 bar", "2 bars".
std::string RynCountText(int count, const std::string& noun);
// Windows-1252 text of the program's strings for a Qt control, and back.
std::string RynWidgetText(const QWidget* widget);
void RynSetWidgetText(QWidget* widget, const std::string& text);
