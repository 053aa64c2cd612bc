/*
 * Helpers that share no state: three build or decode text, and one empties and deletes a registry
 * key by calling itself for the sub-keys.
 */
#include "setup/engine/VrxSetupUtility.h"

#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/registry/RegKey.h"

#include <cstdio>

namespace {
constexpr int kFileId = 5;
}

std::string VrxFormatTimeStamp(const std::tm& localTime)
{
    CVrxTraceScope trace(kFileId, 54);
    char text[32];
    // std::tm counts years from 1900 and months from 0: tm_year 124, tm_mon 0, day 5 at 09:03:07
    // give 20240105090307.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", localTime.tm_year + 1900, localTime.tm_mon + 1,
        localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec);
    return text;
}

std::string VrxJoinPathExt(std::string_view folder, std::string_view name, std::string_view extension)
{
    CVrxTraceScope trace(kFileId, 17);
    std::string file(name);
    file.append(".").append(extension);
    return VrxJoinPath(folder, file);
}

bool VrxDeleteRegKeyTree(CRegKey& parent, std::string_view name)
{
    std::string path = parent.Path();
    path.append("\\").append(name);
    // The sub-key lives in the parent's tree, the user's or the machine-wide one.
    const auto key = CRegKey::Open(parent.Root(), path, kRegKeyAllAccess);
    if (!key)
        return false;
    // A sub-key or value that will not go is given up, so the routine always ends.
    std::string child;
    // Index 0 is asked for again after a deletion, because the next sub-key moves up into it;
    // counting upwards would skip entries.
    while (key->EnumSubKey(0, child)) {
        if (!VrxDeleteRegKeyTree(*key, child))
            break;
    }
    std::string value;
    uint32_t type = 0;
    std::string data;
    while (key->EnumValue(0, value, type, data)) {
        if (!key->DeleteValue(value))
            break;
    }
    // The key itself goes last, once it has been emptied. True tells the caller that the key could
    // be opened.
    parent.DeleteSubKey(name);
    return true;
}

std::string VrxUnscrambleToString(std::string_view stored)
{
    CVrxTraceScope trace(kFileId, 13);
    std::string plain = UnscrambleText(stored);
    // Without a zero byte the text keeps its full length.
    plain.resize(plain.find('\0') == std::string::npos ? plain.size() : plain.find('\0'));
    return plain;
}
