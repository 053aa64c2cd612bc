#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The files that Setup carries: a table of rows, each the installed file's path inside the
// installation (folders separated by "/"), its permission bits and the file in SZDD form.
// The payload follows the Setup program itself, found by the trailer at the program's end
// ("KESPAYLD" and the payload's offset); a file that begins with the payload is read as it
// stands (tests).
struct SetupPayloadRow {
    std::string target;
    uint32_t mode = 0644;
    uint64_t offset = 0; // of the packed bytes within the file
    uint32_t size = 0; // packed size
};

class CSetupPayload {
public:
    // Reads the table; false when the file holds no well-formed payload.
    bool Open(const std::string& file);
    int Count() const { return static_cast<int>(rows_.size()); }
    // Null outside 0 to Count() - 1.
    const SetupPayloadRow* Row(int index) const;
    // The packed (SZDD) bytes of a row.
    bool ReadPacked(int index, std::string& bytes) const;

private:
    std::string file_;
    std::vector<SetupPayloadRow> rows_;
};
