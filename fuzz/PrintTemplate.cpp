// Printing templates (".vrt") are files a user can be handed from anywhere: a template must
// be taken whole or not at all. The first byte picks the report type; the rest is the file.
// A template that is taken writes back to one that is taken to the same settings, and one
// that is refused leaves every setting as it was.
#include "app/product/ConfigManager.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "framework/reports/KepPrintTemplate.h"
#include "music/events/SegmentEventKinds.h"
#include "music/printing/RynReportManager.h"
#include "platform/shell/MemoryFile.h"

#include <cstdlib>
#include <string>

namespace {

std::string Written(const CConfigManager& store, uint16_t type, const std::vector<KepTemplateGroup>& groups)
{
    CKepArchive archive(VrxGetArchiveSignature());
    if (!KepWriteTemplate(archive, type, groups, store, 1, "fuzz"))
        return {};
    CMemoryFile file;
    archive.Write(file);
    return file.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The event kinds are registered at start-up, before any settings are made.
    static const bool registered = (RegisterSegmentEventKindsOnce(), true);
    (void)registered;
    if (size == 0)
        return 0;
    static const uint16_t kTypes[] = {1, 5, 6, 7};
    const uint16_t type = kTypes[data[0] % 4];
    CConfigManager store;
    const std::vector<KepTemplateGroup> groups = CRynReportManager(&store).GetTemplateGroups(type);
    const std::string before = Written(store, type, groups);

    CMemoryFile file(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    CKepArchive archive(VrxGetArchiveSignature());
    if (archive.Read(file, 0) != 0)
        return 0;
    if (!KepApplyTemplate(archive, type, groups, store)) {
        if (Written(store, type, groups) != before)
            std::abort();
        return 0;
    }
    const std::string taken = Written(store, type, groups);
    CConfigManager again;
    CMemoryFile back(taken);
    CKepArchive reread(VrxGetArchiveSignature());
    if (reread.Read(back, 0) != 0 || !KepApplyTemplate(reread, type, groups, again)
        || Written(again, type, groups) != taken)
        std::abort();
    return 0;
}
