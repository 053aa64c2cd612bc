#pragma once
#include <string>

// The files the program puts into a user's folders from its installation (sample songs,
// styles, templates). Each copy is written under a temporary name and renamed, so a full
// disk leaves a file either whole or absent, never empty or cut.
class CKepUserFiles {
public:
    // Copies every shipped file of the source folder that the target folder does not hold
    // yet; what the user already has stays as it is. False when a copy failed.
    static bool CopyMissing(const std::string& source, const std::string& target);
    // Replaces the copies that are a damaged but otherwise unchanged copy of a shipped file:
    // empty, or the shipped file cut short. A copy the user changed is never touched. False
    // when a repair failed.
    static bool RepairDamaged(const std::string& source, const std::string& target);
    // One file, through a temporary file and a rename.
    static bool Copy(const std::string& from, const std::string& to);
};
