#pragma once
#include <string>
#include <vector>

// What an install run made, in the order it made it, so that a failed or cancelled run can
// be undone newest first: files before the folders that hold them, inner folders before
// outer ones.
enum SetupLogKind {
    kSetupLogFolder = 1, // a folder Setup created: its full path
    kSetupLogFile = 2, // a file Setup wrote or expanded: its full path
    kSetupLogMachineKey = 3, // the product's machine-wide key: its name under the maker's key
};

struct SetupLogEntry {
    int kind = 0;
    std::string text;
};

class CSetupInstallLog {
public:
    // Appends an entry and answers its index.
    int AddLogEntry(int kind, std::string text);
    // Removes the newest entry and answers its kind (0 when the log is empty).
    int PopLogEntry(std::string* text = nullptr);
    const std::vector<SetupLogEntry>& Entries() const { return entries_; }
    // Undoes every entry, newest first, and answers them in the order undone. A folder
    // that is not empty stays; a failed undo is passed over.
    std::vector<SetupLogEntry> RollbackInstall();
    void Clear() { entries_.clear(); }

private:
    std::vector<SetupLogEntry> entries_;
};
