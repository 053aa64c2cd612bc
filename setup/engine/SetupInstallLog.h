#pragma once
#include <string>
#include <vector>

class CSetupJournal;

// What an install run made, in the order it made it, so that a failed or cancelled run can
// be undone newest first: files before the folders that hold them, inner folders before
// outer ones.
enum SetupLogKind {
    kSetupLogFolder = 1, // a folder Setup created: its full path
    kSetupLogFile = 2, // a file Setup wrote or expanded: its full path
    kSetupLogMachineKey = 3, // the product's machine-wide key: its name under the maker's key
    kSetupLogReplaced = 4, // a file Setup replaced: its full path; the old file is kept aside
};

struct SetupLogEntry {
    int kind = 0;
    std::string text;
    std::string saved; // kind 4: where the replaced file is kept until the run ends
};

class CSetupInstallLog {
public:
    // Appends an entry and answers its index.
    int AddLogEntry(int kind, std::string text);
    // A file about to be replaced: the old one is kept at saved until the run ends.
    int AddReplaced(std::string text, std::string saved);
    // A temporary file of the run, recorded only on disk, for the case the run is killed.
    void NoteTemporary(const std::string& path);
    // Every entry is also written to the journal on disk, while one is set.
    void SetJournal(CSetupJournal* journal) { journal_ = journal; }
    // Removes the newest entry and answers its kind (0 when the log is empty).
    int PopLogEntry(std::string* text = nullptr);
    const std::vector<SetupLogEntry>& Entries() const { return entries_; }
    // Undoes every entry, newest first, and answers them in the order undone. A folder
    // that is not empty stays; a replaced file gets its old one back; a failed undo is
    // passed over.
    std::vector<SetupLogEntry> RollbackInstall();
    // The run stands: the replaced files kept aside are deleted.
    void DiscardSaved();
    void Clear() { entries_.clear(); }

private:
    std::vector<SetupLogEntry> entries_;
    CSetupJournal* journal_ = nullptr;
};
