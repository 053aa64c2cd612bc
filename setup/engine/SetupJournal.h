#pragma once
#include "setup/engine/SetupInstallLog.h"
#include "setup/engine/SetupShellFolders.h"

#include <string>
#include <vector>

// Setup's record on disk of what a run has made so far, one line an entry as it is made,
// kept until the run ends. A run that is killed leaves it behind, and the next Setup or the
// uninstaller removes what that run made. A running Setup holds a lock on its journal, so
// only the journals of runs that are gone are taken.
class CSetupJournal {
public:
    struct Contents {
        std::string folder; // the installation folder of the run
        bool installedBefore = false; // an earlier installation was there: nothing is undone
        bool finished = false; // the run had written its uninstall record: nothing is undone
        std::string applications; // the menu entry and file type folders the run used
        std::string mime;
        std::vector<SetupLogEntry> entries; // oldest first
        std::vector<std::string> journalFolders; // the folders made for the journal, outermost first
    };

    CSetupJournal() = default;
    ~CSetupJournal();
    CSetupJournal(const CSetupJournal&) = delete;
    CSetupJournal& operator=(const CSetupJournal&) = delete;

    // Starts a journal in the folder (made private to the user when missing). False when it
    // cannot be written; the run then goes on without one.
    bool Begin(const std::string& journals, const Contents& head);
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    void Add(const SetupLogEntry& entry);
    // The installation is complete on disk (its uninstall record is written): a run killed
    // from now on is not undone.
    void MarkFinished();
    // The run ended, finished or undone: the journal goes.
    void End();

    static bool Read(const std::string& path, Contents& contents);
    // Undoes what killed runs made, by the journals in the folder that no running Setup
    // holds: only those of the given installation folder, when one is given. Answers how
    // many runs were undone.
    static int RecoverInterrupted(const std::string& journals, bool runTools, const std::string& onlyFolder = {});

private:
    void WriteLine(const std::string& line);

    int fd_ = -1;
    std::string path_;
    std::vector<std::string> made_; // the folders made for the journal, outermost first
};
