#pragma once
// Targets whose reader takes a file or a folder: a folder of the fuzzing process's own under the
// temporary folder, and the input written into it. A failure to write is the machine's fault, not
// the reader's, and stops the run.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline std::string FuzzFolder(const char* name)
{
    const char* temp = std::getenv("TMPDIR");
    const std::string path = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/kes-fuzz-" + name + "-"
        + std::to_string(::getpid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        std::abort();
    return path;
}

inline void FuzzWriteFile(const std::string& path, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}
