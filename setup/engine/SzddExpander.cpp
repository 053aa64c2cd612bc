#include "setup/engine/SzddExpander.h"

#include <mspack.h>

#include <sys/stat.h>

bool SzddExpandFile(const std::string& packedPath, const std::string& targetPath)
{
    msszdd_decompressor* expander = mspack_create_szdd_decompressor(nullptr);
    if (expander == nullptr)
        return false;
    bool expanded = false;
    if (msszddd_header* header = expander->open(expander, packedPath.c_str())) {
        // The header's size is checked as well: a short write must not pass as an expansion.
        struct stat info {};
        expanded = expander->extract(expander, header, targetPath.c_str()) == MSPACK_ERR_OK
            && ::stat(targetPath.c_str(), &info) == 0 && info.st_size == header->length;
        expander->close(expander, header);
    }
    mspack_destroy_szdd_decompressor(expander);
    return expanded;
}
