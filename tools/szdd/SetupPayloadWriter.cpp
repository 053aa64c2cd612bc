/*
 * Packs a list of files into one byte string, reading each source whole and compressing it before
 * its row is appended. Rows keep the given order, and the first failure ends the run with payload
 * holding the rows appended so far.
 */
#include "tools/szdd/SetupPayloadWriter.h"

#include "tools/szdd/SzddWriter.h"

#include <fstream>
#include <sstream>

namespace {

void PutNumber(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

bool SetupPayloadWriter::Build(const std::vector<Row>& rows, std::string& payload, std::string& failed)
{
    payload = "KESSETUP";
    PutNumber(payload, rows.size(), 4);
    for (const Row& row : rows) {
        std::ifstream in(row.source, std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        std::string packed;
        // An empty source sets the fail bit on data, not on in, so it passes and is packed as a
        // bare header.
        if (!in || !SzddWriter::Compress(data.str(), packed)) {
            failed = row.source;
            return false;
        }
        PutNumber(payload, row.mode, 4);
        PutNumber(payload, row.target.size(), 4);
        payload += row.target;
        PutNumber(payload, packed.size(), 4);
        payload += packed;
    }
    return true;
}
