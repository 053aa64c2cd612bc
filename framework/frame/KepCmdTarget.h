#pragma once

class CKepCmdUI;

// Something that commands are routed through: it can be asked for a command's state and
// whether it runs a command at all, without running it.
class CKepCmdTarget {
public:
    virtual ~CKepCmdTarget() = default;
    // Lets the update handler of the command record its state; false when there is none.
    virtual bool OnUpdateCmdUI(CKepCmdUI& ui) = 0;
    // Whether a handler would run the command.
    virtual bool HasCommandHandler(int id) = 0;
};
