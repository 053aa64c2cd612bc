#pragma once
#include "framework/frame/KepCmdTarget.h"
#include "framework/frame/KepCmdUI.h"

#include <functional>
#include <map>
#include <set>

// Commands with a handler, and update handlers by id, as a test sets them.
class FakeCmdTarget : public CKepCmdTarget {
public:
    std::set<int> handlers;
    std::map<int, std::function<void(CKepCmdUI&)>> updates;

    bool OnUpdateCmdUI(CKepCmdUI& ui) override
    {
        const auto it = updates.find(ui.m_nID);
        if (it == updates.end())
            return false;
        it->second(ui);
        return true;
    }
    bool HasCommandHandler(int id) override { return handlers.count(id) != 0; }
};
