// Setup reads its payload (the file table and the files in SZDD form) from the end of its own
// file, which may arrive damaged or be replaced: whatever the bytes, the table must read or be
// refused, every row must lie inside the file, and expanding a row must end without a crash.
#include "FuzzFiles.h"
#include "setup/engine/SetupPayload.h"
#include "setup/engine/SzddExpander.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& Folder()
{
    static const std::string folder = FuzzFolder("setup");
    return folder;
}

long SizeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string setup = Folder() + "/setup";
    const std::string packed = Folder() + "/packed";
    const std::string expanded = Folder() + "/expanded";
    FuzzWriteFile(setup, data, size);
    // The bytes as one packed file, as well as a payload.
    (void)SzddExpandFile(setup, expanded);
    CSetupPayload payload;
    if (!payload.Open(setup))
        return 0;
    for (int i = 0; i < payload.Count(); ++i) {
        const SetupPayloadRow* row = payload.Row(i);
        if (row == nullptr || row->target.empty() || row->offset + row->size > size)
            std::abort();
        std::string bytes;
        if (!payload.ReadPacked(i, bytes) || bytes.size() != row->size)
            std::abort();
        FuzzWriteFile(packed, bytes.data(), bytes.size());
        ::unlink(expanded.c_str());
        // An expansion that is reported whole has every byte its header promised.
        if (SzddExpandFile(packed, expanded) && bytes.size() >= 14) {
            const auto length = static_cast<long>(static_cast<unsigned char>(bytes[10])
                                                  | static_cast<unsigned char>(bytes[11]) << 8
                                                  | static_cast<unsigned char>(bytes[12]) << 16
                                                  | static_cast<unsigned long>(static_cast<unsigned char>(bytes[13])) << 24);
            if (SizeOf(expanded) != length)
                std::abort();
        }
    }
    if (payload.Row(payload.Count()) != nullptr || payload.Row(-1) != nullptr)
        std::abort();
    return 0;
}
