// Instrument definition files come from the definitions folder, which users edit by hand and
// fill with files from anywhere: any bytes must read without a crash or a hang, and what
// reads must answer its names and lists.
#include "FuzzFiles.h"
#include "FuzzNumbers.h"

#include "music/services/RynDefineManager.h"
#include "music/tracks/RynMidiTextMap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& Folder()
{
    static const std::string folder = FuzzFolder("defines");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/Master.ins";
    FuzzWriteFile(path, data, size);
    CRynDefineManager manager(Folder());
    const std::vector<int32_t> numbers
        = FuzzHexNumbers(std::string_view(reinterpret_cast<const char*>(data), size), 64);
    const auto bank = static_cast<uint32_t>(FuzzNumberFromEnd(numbers, 0));
    const auto program = static_cast<uint32_t>(FuzzNumberFromEnd(numbers, 1));
    for (int i = 0; i < manager.GetCount(); ++i) {
        const std::string name = manager.GetName(i);
        if (manager.FindName(name) != i || (i > 0 && DefineCompareNames(manager.GetName(i - 1), name) >= 0))
            std::abort();
        const CRynDefineDevice& device = manager.GetDefinition(i);
        CRynMidiTextMap names;
        for (const uint32_t b : {bank, 0u, kDefineAllBanks, kDefineCustomBank}) {
            device.GetPatchNames(names, b);
            device.GetNoteNames(names, b, program);
            device.GetKitNames(names, b, program);
            (void)device.HasPatchName(b, program, true);
            DefineDisplayList list;
            device.ListPatches(list, b, true, true);
            if (list.values.size() != list.texts.size())
                std::abort();
        }
        DefineDisplayList banks;
        device.ListBanks(banks, true, true);
        if (banks.values.size() != banks.texts.size())
            std::abort();
        std::vector<std::string> chain;
        device.GetListChain(chain, name, 1);
    }
    return 0;
}
