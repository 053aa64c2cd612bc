// Reads arbitrary bytes as an archive and peeks at their header: every input must answer
// 0 or a message id, never crash or touch memory outside the data.
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "platform/shell/MemoryFile.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::string signature = VrxGetArchiveSignature();

    CMemoryFile file(bytes);
    KepStringMap header;
    CKepArchive::PeekHeader(header, file, signature);

    CKepArchive archive(signature);
    const int result = archive.Read(file, 100);
    if (result != 0 && result != kKepArchiveReadError && result != kKepArchiveWrongType
        && result != kKepArchiveUnknownCipher && result != kKepArchiveBadLayout)
        std::abort();
    if (result != 0) {
        if (archive.GetSectionCount() != 0 || !archive.GetType().empty())
            std::abort(); // a refused file leaves the archive empty
        return 0;
    }
    // What was read can be written again and read back.
    CMemoryFile copy;
    if (archive.Write(copy)) {
        CKepArchive again(signature);
        again.Read(copy, 0);
    }
    return 0;
}
