// Settings texts come from the user's settings file, which anything can have written: any
// text must be refused or read without a crash, and what reads must write back a text that
// reads to the same settings again. The first byte picks the group.
#include "app/product/DisplaySettings.h"
#include "app/product/GeneralSettings.h"
#include "app/product/HiddenSettings.h"
#include "framework/foundation/KepEventKindMap.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynRecordSettings.h"
#include "music/theory/RynMusicEventTypes.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CKepSettings> MakeGroup(uint8_t selector)
{
    std::unique_ptr<CKepSettings> group;
    switch (selector % 8) {
    case 0:
        group = std::make_unique<CGeneralSettings>();
        break;
    case 1:
        group = std::make_unique<CHiddenSettings>();
        break;
    case 2:
        group = std::make_unique<CDisplaySettings>();
        break;
    case 3:
        group = std::make_unique<CRynMidiSettings>();
        break;
    case 4:
        group = std::make_unique<CRynRecordSettings>();
        break;
    case 6:
        group = std::make_unique<CRynFrameSettings>();
        break;
    case 7:
        group = std::make_unique<CRynBriefSettings>();
        break;
    default:
        group = std::make_unique<CRynExportSettings>();
        break;
    }
    group->Init(0, 0);
    return group;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RynRegisterMusicEventTypes();
        return true;
    }();
    (void)registered;
    if (size == 0)
        return 0;
    // key=value lines, as the settings file holds them.
    KepStringMap map;
    std::string line;
    for (size_t i = 1; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                map[line.substr(0, equals)] = line.substr(equals + 1);
            line.clear();
        } else {
            line.push_back(char(data[i]));
        }
    }
    auto group = MakeGroup(data[0]);
    if (!group->ReadFromMap(map))
        return 0;
    KepStringMap written;
    group->WriteToMap(written);
    auto again = MakeGroup(data[0]);
    KepStringMap rewritten;
    if (!again->ReadFromMap(written) || (again->WriteToMap(rewritten), rewritten != written))
        std::abort();
    return 0;
}
