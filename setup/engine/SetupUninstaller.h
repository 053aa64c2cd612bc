#pragma once
#include "setup/engine/SetupInstallLog.h"
#include "setup/engine/SetupShellFolders.h"

#include <string>
#include <vector>

// Removes an installation by its uninstall record (one line a thing Setup made, oldest
// first: "1<TAB>folder" or "2<TAB>file"; "A<TAB>" and "M<TAB>" name the menu entry and file
// type folders it used), newest first. Only what the record names goes: a
// folder that still holds something else stays. The desktop's menu and file type indexes
// are brought up to date afterwards, and index files left alone in a folder Setup made go
// with it. An installation whose Setup was killed has no record yet: what Setup's journal
// of that run names is removed instead.
class CSetupUninstaller {
public:
    // The installation whose record is at folder/etc/kestrova/uninstall.list; journals: the
    // folder of Setup's journals of this user (none when empty).
    explicit CSetupUninstaller(std::string folder, std::string journals = {})
        : folder_(std::move(folder)), journals_(std::move(journals)) {}
    // True when there is a record, or a journal of an unfinished Setup into the folder.
    bool HasRecord() const;
    // False when there is neither; else removes what it can and answers true.
    // runTools: rebuild the menu and file type indexes where the tools are present.
    bool Uninstall(bool runTools = true);

    // Removes what the entries name, newest first: files, then folders (a replaced file
    // gets its old one back), rebuilding the indexes of the shell folders on the way.
    static void RemoveRecorded(const std::vector<SetupLogEntry>& oldestFirst, const SetupShellFolders& shell, bool runTools);

private:
    bool HasJournal() const;

    std::string folder_;
    std::string journals_;
};
