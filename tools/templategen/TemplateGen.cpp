// Writes the printing templates: one ".vrt" file for each kind of report.
//
//   kes_templategen <templates folder>
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "platform/shell/DiskFile.h"
#include "tools/templategen/PrintTemplates.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

// Returns 2 for a wrong argument count, 1 when a step fails and 0 once every template is written.
// The first failure ends the run, and templates finished before it stay in the folder.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kes_templategen <templates folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code code;
    // With an error code the call reports failure there instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(folder, code);
    if (code) {
        std::fprintf(stderr, "kes_templategen: cannot make %s: %s\n", argv[1], code.message().c_str());
        return 1;
    }
    for (const templategen::TemplateKind& kind : templategen::TemplateKinds()) {
        CKepArchive archive(VrxGetArchiveSignature());
        std::string error;
        if (!templategen::MakeTemplate(kind, archive, error)) {
            std::fprintf(stderr, "kes_templategen: %s\n", error.c_str());
            return 1;
        }
        const std::string path = (folder / (std::string(kind.name) + ".vrt")).string();
        CDiskFile file;
        // Write runs only if Open succeeded, while Abort is called after either failure.
        if (!file.Open(path, CDiskFile::Mode::Save) || !archive.Write(file)) {
            file.Abort();
            std::fprintf(stderr, "kes_templategen: cannot write %s\n", path.c_str());
            return 1;
        }
        // A template counts as written only when Close succeeds too.
        if (!file.Close()) {
            std::fprintf(stderr, "kes_templategen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
