#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds Setup's payload: "KESSETUP", the row count (32 bits), then per row its mode, the
// target's length and bytes, the packed size and the file in SZDD form (all numbers least
// significant byte first).
namespace SetupPayloadWriter {
struct Row {
    uint32_t mode = 0644;
    std::string target; // inside the installation, "/" between folders
    std::string source; // the file to carry
};
// False, naming the file in failed, when a source cannot be read or packed.
bool Build(const std::vector<Row>& rows, std::string& payload, std::string& failed);
} // namespace SetupPayloadWriter
