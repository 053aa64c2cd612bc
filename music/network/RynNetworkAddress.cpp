/*
 * Builds web addresses from formats with fields and passes finished addresses to a replaceable
 * opener, the desktop shell by default.
 */
#include "music/network/RynNetworkAddress.h"

#include "framework/foundation/KepPathUtility.h"
#include "platform/ui/VrxShellUi.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2037;
}  // namespace

namespace {
// The function-local static is built at first use, so it is ready whenever the setter or
// RynOpenOutside asks for it.
std::function<void(const std::string&)>& Opener()
{
    CVrxTraceScope trace(kFileId, 1);
    static std::function<void(const std::string&)> opener;
    return opener;
}
} // namespace

std::string RynFillAddress(std::string_view format, std::initializer_list<std::string_view> values)
{
    CVrxTraceScope trace(kFileId, 2);
    std::string text;
    auto next = values.begin();
    bool first = true;
    for (size_t i = 0; i < format.size(); ++i) {
        // "%s?n=%d" with "B" and "7" gives "B?n=7". A field without a value becomes empty, surplus
        // values are ignored, and other percent signs are copied as they are.
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            if (next != values.end()) {
                text += first ? std::string(*next) : KepUrlEncode(*next);
                ++next;
            }
            first = false;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

void RynOpenOutside(const std::string& address)
{
    CVrxTraceScope trace(kFileId, 3);
    if (Opener())
        Opener()(address);
    else
        VrxShellOpen(address, true);
}

void RynSetOutsideOpener(std::function<void(const std::string&)> opener)
{
    CVrxTraceScope trace(kFileId, 4);
    Opener() = std::move(opener);
}
