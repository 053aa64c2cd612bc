// Writes the style library: every style of the descriptions as a ".vry" file.
//
//   kes_stylegen <styles folder>
//
// The folder is made when missing. Any description that does not fit its grid, or a file
// that cannot be written, stops the build with a message naming the style.
#include "music/events/SegmentEventKinds.h"
#include "music/document/RynSong.h"
#include "tools/stylegen/StyleBuilder.h"
#include "tools/stylegen/StyleDescription.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kes_stylegen <styles folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "kes_stylegen: cannot make %s: %s\n", argv[1], code.message().c_str());
        return 1;
    }
    RegisterSegmentEventKinds();
    int written = 0;
    for (const stylegen::StyleFamily& family : stylegen::StyleFamilies()) {
        for (const stylegen::StyleVariation& variation : family.variations) {
            std::string error;
            auto song = stylegen::BuildStyle(family, variation, error);
            if (!song) {
                std::fprintf(stderr, "kes_stylegen: %s\n", error.c_str());
                return 1;
            }
            const std::filesystem::path path = folder / (std::string(variation.name) + ".vry");
            if (!stylegen::WriteStyleFile(*song, path.string())) {
                std::fprintf(stderr, "kes_stylegen: cannot write %s\n", path.string().c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("kes_stylegen: %d styles in %s\n", written, argv[1]);
    return 0;
}
