#pragma once
#include "platform/ui/KepWnd.h"

#include <QApplication>
#include <QTest>

#include <functional>

#include <tuple>
#include <vector>

// The owner of controls under test: records every WM_COMMAND (id, code) it gets and
// answers the program's numbered messages with what a test sets.
class NotifySink : public KepWnd {
public:
    std::vector<std::pair<int, uint16_t>> commands;
    std::vector<std::tuple<uint32_t, WPARAM, LPARAM>> messages;
    std::function<LRESULT(uint32_t, WPARAM, LPARAM)> answer;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM) override {
        commands.emplace_back(id, code);
        return true;
    }
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override {
        messages.emplace_back(message, wParam, lParam);
        return answer ? answer(message, wParam, lParam) : 0;
    }
};

using Commands = std::vector<std::pair<int, uint16_t>>;
