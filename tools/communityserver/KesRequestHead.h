#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The request line and header fields of one HTTP request, read from the bytes before the
// blank line. Anything a well-behaved client would not send is refused with a status, so
// the site never guesses what a request meant.
class KesRequestHead {
public:
    static constexpr size_t kMaxHead = 64 * 1024;

    // Where the blank line that ends the head begins in the bytes received so far; npos while
    // it has not arrived.
    static size_t FindEnd(std::string_view received);
    // Reads the head (without its blank line); 0 when it is well formed, otherwise the HTTP
    // status to answer with (400, or 431 for a head over the limit).
    int Parse(std::string_view head);

    const std::string& Method() const { return method_; }
    const std::string& Target() const { return target_; }
    // The value of the first field of that name (compared without case), empty when none.
    std::string Value(std::string_view name) const;
    bool Has(std::string_view name) const;
    // Fields as they came, names in lower case.
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }
    // The declared body length: 0 when none; false when the field is not one plain decimal
    // number or says two different things.
    bool BodyLength(uint64_t& length) const;

private:
    std::string method_;
    std::string target_;
    std::vector<std::pair<std::string, std::string>> fields_;
};
