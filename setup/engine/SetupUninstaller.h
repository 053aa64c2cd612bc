#pragma once
#include <string>

// Removes an installation by its uninstall record (one line a thing Setup made, oldest
// first: "1<TAB>folder" or "2<TAB>file"; "A<TAB>" and "M<TAB>" name the menu entry and file
// type folders it used), newest first. Only what the record names goes: a
// folder that still holds something else stays. The desktop's menu and file type indexes
// are brought up to date afterwards, and index files left alone in a folder Setup made go
// with it.
class CSetupUninstaller {
public:
    // The installation whose record is at folder/etc/kestrova/uninstall.list.
    explicit CSetupUninstaller(std::string folder) : folder_(std::move(folder)) {}
    bool HasRecord() const;
    // False when there is no record; else removes what it can and answers true.
    // runTools: rebuild the menu and file type indexes where the tools are present.
    bool Uninstall(bool runTools = true);

private:
    std::string folder_;
};
