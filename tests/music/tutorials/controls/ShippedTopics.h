#pragma once
#include "platform/ui/KepMessageTarget.h"

#include <QWidget>

#include <vector>

class CKepTopicManager;

// One manager over the tutorials library this build made, for the whole test run.
CKepTopicManager& ShippedTopics();
const char* ShippedLibraryPath();

// A parent window that keeps the WM_COMMAND notifications its children send it.
class NotifyRecorder : public QWidget, public KepMessageTarget {
public:
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_COMMAND)
            codes.push_back(HiWord(wParam));
        return 0;
    }
    std::vector<uint16_t> codes;
};
