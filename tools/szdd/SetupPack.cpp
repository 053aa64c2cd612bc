// Packs the files of an installation into Setup.
//
//   kes_setuppack payload <manifest> <payload>
//   kes_setuppack bundle <program> <payload> <output>
//
// The manifest holds one row a line, fields separated by tabs; '#' starts a comment line:
//   file    <mode> <target path> <source file>
//   folder  <mode> <target folder> <source folder> <extension>   (every such file, by name)
// Targets are paths inside the installation with "/" between folders; mode is the octal
// permission of the installed file. The payload is "KESSETUP", the row count (32 bits),
// then per row its mode, the target's length and bytes, the packed size and the file in
// SZDD form (all numbers least significant byte first). Beside it, <payload>.files lists
// "target<TAB>source" per row, so a test can compare each installed file with its origin.
// A bundle is the program followed by the payload and a trailer: "KESPAYLD" and the
// payload's offset (64 bits).
#include "tools/szdd/SetupPayloadWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return true;
}

void PutNumber(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

using Row = SetupPayloadWriter::Row;

bool ReadManifest(const std::string& path, std::vector<Row>& rows)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        const bool isFile = fields.size() == 4 && fields[0] == "file";
        const bool isFolder = fields.size() == 5 && fields[0] == "folder";
        if (!isFile && !isFolder) {
            std::cerr << path << ":" << number << ": malformed row\n";
            return false;
        }
        const auto mode = static_cast<uint32_t>(std::stoul(fields[1], nullptr, 8));
        if (isFile) {
            rows.push_back({ mode, fields[2], fields[3] });
            continue;
        }
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fields[3], error)) {
            if (entry.is_regular_file() && entry.path().extension() == fields[4])
                found.push_back(entry.path());
        }
        if (error || found.empty()) {
            std::cerr << path << ":" << number << ": no " << fields[4] << " files in " << fields[3] << "\n";
            return false;
        }
        std::sort(found.begin(), found.end());
        for (const auto& file : found)
            rows.push_back({ mode, fields[2] + "/" + file.filename().string(), file.string() });
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

int MakePayload(const std::string& manifest, const std::string& output)
{
    std::vector<Row> rows;
    if (!ReadManifest(manifest, rows))
        return 1;
    std::string payload;
    std::string failed;
    if (!SetupPayloadWriter::Build(rows, payload, failed)) {
        std::cerr << failed << ": cannot be packed\n";
        return 1;
    }
    std::string list;
    for (const Row& row : rows)
        list += row.target + "\t" + row.source + "\n";
    if (!WriteFile(output, payload) || !WriteFile(output + ".files", list)) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}

int MakeBundle(const std::string& program, const std::string& payloadFile, const std::string& output)
{
    std::string bundle;
    std::string payload;
    if (!ReadFile(program, bundle) || !ReadFile(payloadFile, payload)) {
        std::cerr << "cannot read " << program << " or " << payloadFile << "\n";
        return 1;
    }
    const uint64_t offset = bundle.size();
    bundle += payload;
    bundle += "KESPAYLD";
    PutNumber(bundle, offset, 8);
    if (!WriteFile(output, bundle)) {
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    std::filesystem::permissions(output, std::filesystem::perms(0755));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "payload")
        return MakePayload(args[1], args[2]);
    if (args.size() == 4 && args[0] == "bundle")
        return MakeBundle(args[1], args[2], args[3]);
    std::cerr << "usage: kes_setuppack payload <manifest> <payload>\n"
                 "       kes_setuppack bundle <program> <payload> <output>\n";
    return 2;
}
