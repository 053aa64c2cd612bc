// The community server reads requests from any client on the machine: a head must be read or
// refused, and an upload form must give the same file whichever blocks it arrives in, holding
// no more than a part head while it streams. The input is the request's head, a blank line and
// its body; the body's first byte sets the block size.
#include "tools/communityserver/KesMultipartReader.h"
#include "tools/communityserver/KesRequestHead.h"
#include "tools/communityserver/KesUploadName.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Read {
    std::string content;
    std::string name;
    bool ok = true;
    bool complete = false;
    int ends = 0;
};

Read ReadForm(const std::string& boundary, std::string_view body, size_t block)
{
    Read read;
    KesMultipartReader reader(
        boundary,
        [&read](const KesMultipartReader::Part& part) {
            if (part.name != "UploadFile")
                return KesMultipartReader::Take::kSkip;
            read.name = KesUploadName(part.fileName);
            return read.name.empty() ? KesMultipartReader::Take::kRefuse : KesMultipartReader::Take::kKeep;
        },
        [&read](std::string_view bytes) {
            read.content.append(bytes);
            return read.content.size() < 1024 * 1024;
        },
        [&read] {
            ++read.ends;
            return true;
        });
    for (size_t at = 0; at < body.size() && read.ok; at += block) {
        read.ok = reader.Feed(body.substr(at, block));
        if (reader.Held() > KesMultipartReader::kMaxPartHead + 3)
            std::abort();
    }
    read.complete = reader.IsComplete();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t end = KesRequestHead::FindEnd(input);
    KesRequestHead head;
    if (head.Parse(input.substr(0, end)) != 0)
        return 0;
    uint64_t length = 0;
    (void)head.BodyLength(length);
    for (const auto& [name, value] : head.Fields()) {
        if (name.empty() || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            std::abort();
    }
    if (end == std::string_view::npos)
        return 0;
    const std::string boundary = KesMultipartReader::BoundaryOf(head.Value("content-type"));
    if (boundary.empty() || boundary.size() > 70)
        return 0;
    std::string_view body = input.substr(end + 4);
    if (body.empty())
        return 0;
    const size_t block = 1 + static_cast<unsigned char>(body.front()) % 16;
    body.remove_prefix(1);
    const Read whole = ReadForm(boundary, body, body.size() + 1);
    const Read blocks = ReadForm(boundary, body, block);
    if (whole.ok != blocks.ok || whole.complete != blocks.complete || whole.content != blocks.content
        || whole.name != blocks.name || whole.ends != blocks.ends)
        std::abort();
    for (const char c : whole.name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\')
            std::abort();
    }
    return 0;
}
