// Style files come from a styles folder that holds files from anywhere: whatever a ".vry"
// file holds, the style manager must load it or refuse it without a crash, and a style it
// loads must answer its parts, fragments and previews.
#include "FuzzFiles.h"
#include "FuzzNumbers.h"

#include "app/product/SongSettings.h"
#include "app/product/SoundSettings.h"
#include "app/product/StaffSettings.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynStyle.h"
#include "music/compiler/RynStyleFragArray.h"
#include "music/events/SegmentEventKinds.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string& Folder()
{
    static const std::string folder = FuzzFolder("styles");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program's start-up: the event kinds and the sound elements (the metronome's among them).
    static const bool registered = [] {
        RegisterSegmentEventKindsOnce();
        const CSoundSettings sounds;
        return true;
    }();
    (void)registered;
    const std::string path = Folder() + "/Fuzzed.vry";
    FuzzWriteFile(path, data, size);

    CRynStyleManager manager(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
                             Folder());
    if (manager.FindStyleName("Fuzzed") < 0)
        std::abort();
    const auto style = manager.GetStyle("Fuzzed");
    if (!style)
        return 0;
    const std::vector<int32_t> numbers
        = FuzzHexNumbers(std::string_view(reinterpret_cast<const char*>(data), size), 64);
    (void)manager.GetCommonSubstyles({"Fuzzed"});
    (void)manager.GetStyleSongSettings("Fuzzed");
    (void)manager.GetStyleStaffSettings("Fuzzed");
    std::vector<std::string> names;
    style->GetFragmentNames(names);
    CRynStyleFragArray plan;
    (void)style->FindFragment(plan, static_cast<uint16_t>(FuzzNumberFromEnd(numbers, 0)),
                              static_cast<uint16_t>(FuzzNumberFromEnd(numbers, 1)), false);
    for (int32_t kind = 1; kind <= 6; ++kind) {
        for (uint8_t slot = 0; slot < 4; ++slot) {
            const RynPartRecord* part = manager.FindStylePart("Fuzzed", slot, kind);
            if (part != nullptr && kind == 1) {
                CKepMidiStream stream;
                (void)style->CompilePreview(stream, part, 1 + slot);
            }
        }
    }
    if (!names.empty()) {
        CKepMidiStream stream;
        (void)style->CompileFragmentPreview(stream, nullptr, 0, 0, names.front(), 0x0404, true);
    }
    return 0;
}
