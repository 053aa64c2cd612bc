#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

// A private runtime folder for one test's instances.
struct VrmTestFolder {
    std::string path;
    VrmTestFolder()
    {
        char pattern[] = "/tmp/kes-vrm-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~VrmTestFolder() { std::filesystem::remove_all(path); }
};
