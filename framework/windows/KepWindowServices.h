#pragma once
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// What the windows of the framework ask of the application object, installed by it at
// start-up. Unset services answer "none".
struct KepWindowServices {
    // The help topic of a dialog id and help context; 0 for none.
    std::function<uint32_t(uint32_t dialogId, uint16_t helpContext)> getHelpTopic;
    // Shows a help topic.
    std::function<void(uint32_t topic)> showHelpTopic;
    // The last folder of a folder kind of the shared folder history, and storing it.
    std::function<std::string(uint16_t folderKind)> getFolderMRU;
    std::function<void(uint16_t folderKind, const std::string& folder)> setFolderMRU;
    // Whether the program runs as many windows as it may.
    std::function<bool()> isAtWindowLimit;
    // Whether the program draws with the desktop's visual style; unset means it does.
    std::function<bool()> isAppThemed;
    // The colour of an element of the live display settings; 0xFFFFFFFF when there is none.
    std::function<uint32_t(uint16_t element)> displayColor;
    // A string in place of the compiled-in string table's (Windows-1252); empty when unknown.
    std::function<std::string(uint32_t id)> loadString;
};

KepWindowServices& KepGetWindowServices();
uint32_t KepGetHelpTopic(uint32_t dialogId, uint16_t helpContext);
// The string of the id: the installed service's, else the compiled-in table's, else fallback.
std::string KepLoadStringOr(uint32_t id, const char* fallback);
