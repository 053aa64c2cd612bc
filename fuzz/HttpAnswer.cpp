// What a web server answers is outside input: the header block and the short replies of the
// community site must read without a crash whatever the bytes, and a file name taken from an
// answer must never leave the folder it is saved into.
#include "platform/net/KepHttpAnswer.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t blank = input.find("\r\n\r\n");
    const std::string_view header = blank == std::string_view::npos ? input : input.substr(0, blank + 2);
    const std::string_view body = blank == std::string_view::npos ? std::string_view() : input.substr(blank + 4);

    std::string reason;
    const int status = KepHttpStatus(header, &reason);
    if (reason.find("\r\n") != std::string::npos || reason.size() > header.size())
        std::abort();
    (void)KepHttpStatusFailed(status);
    int length = 0;
    (void)KepHttpReadDecimal(KepHttpHeaderValue(header, "content-length"), length);
    (void)KepHttpHeaderValue(header, "transfer-encoding");
    (void)KepHttpHeaderValue(header, "content-type");

    const std::string name = KepSafeDownloadName(KepHttpDispositionName(KepHttpHeaderValue(header, "content-disposition")));
    if (name.size() > 200 || name.find_first_of("/\\:") != std::string::npos || (!name.empty() && name[0] == '.'))
        std::abort();
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            std::abort();
    }

    size_t total = 0;
    const auto tokens = KepSplitReplyTokens(body);
    for (const std::string& token : tokens) {
        if (token.find(' ') != std::string::npos)
            std::abort();
        total += token.size() + 1;
    }
    if (total > body.size() + 1)
        std::abort();
    return 0;
}
