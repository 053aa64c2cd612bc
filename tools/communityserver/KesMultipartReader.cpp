/*
 * Splits a multipart/form-data body into parts while it is still arriving. Feed appends a block to
 * held_ and runs Step until it needs more bytes, and Step moves through preamble, delimiter, part
 * head and part body, then back to the delimiter for the next part. ReadPartHead asks the head
 * handler what to do with a part; the answer sets keeping_, which decides whether Emit passes
 * content to the content handler or only counts it. Failure and the closing delimiter are both
 * final, so a reader serves one body.
 */
#include "tools/communityserver/KesMultipartReader.h"

#include "tools/communityserver/KesHeaderText.h"

#include <utility>
#include <vector>

namespace {

// The parameters after a field value's first ";": key (lower case) and value, quotes removed.
// A quoted value without its closing quote makes the whole value malformed.
std::vector<std::pair<std::string, std::string>> Parameters(std::string_view value, bool* malformed = nullptr)
{
    std::vector<std::pair<std::string, std::string>> parameters;
    size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        const size_t equals = value.find('=', at);
        const size_t semicolon = value.find(';', at);
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            at = semicolon;
            continue;
        }
        std::string key;
        for (const char c : KesHeaderText::TrimBlanks(value.substr(at, equals - at)))
            key.push_back(KesHeaderText::Lower(c));
        at = equals + 1;
        std::string text;
        if (at < value.size() && value[at] == '"') {
            const size_t close = value.find('"', at + 1);
            if (close == std::string_view::npos && malformed != nullptr)
                *malformed = true;
            text = value.substr(at + 1, close == std::string_view::npos ? close : close - at - 1);
            // The search for the next semicolon starts at the closing quote, so one inside quotes
            // stays in the value: name="a;b" gives a;b.
            at = close == std::string_view::npos ? close : value.find(';', close);
        } else {
            const size_t end = value.find(';', at);
            text = KesHeaderText::TrimBlanks(value.substr(at, end == std::string_view::npos ? end : end - at));
            at = end;
        }
        parameters.emplace_back(std::move(key), std::move(text));
    }
    return parameters;
}

} // namespace

KesMultipartReader::KesMultipartReader(std::string boundary, HeadHandler onHead, ContentHandler onContent,
                                       EndHandler onEnd)
    : delimiter_("--" + std::move(boundary))
    , onHead_(std::move(onHead))
    , onContent_(std::move(onContent))
    , onEnd_(std::move(onEnd))
{
}

std::string KesMultipartReader::BoundaryOf(std::string_view contentType)
{
    contentType = KesHeaderText::TrimBlanks(contentType);
    const std::string_view type = KesHeaderText::TrimBlanks(contentType.substr(0, contentType.find(';')));
    // The length check turns the prefix test into a whole match, as the type has 19 characters; a
    // longer type with the same beginning is refused.
    if (type.size() != 19 || !KesHeaderText::StartsNoCase(type, "multipart/form-data"))
        return {};
    for (const auto& [key, value] : Parameters(contentType)) {
        if (key != "boundary")
            continue;
        // RFC 2046: one to seventy of these characters, not ending in a space.
        if (value.empty() || value.size() > 70 || value.back() == ' ')
            return {};
        for (const char c : value) {
            const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (!letterOrDigit && std::string_view("'()+_,-./:=? ").find(c) == std::string_view::npos)
                return {};
        }
        return value;
    }
    return {};
}

bool KesMultipartReader::Feed(std::string_view block)
{
    if (state_ == State::kFailed)
        return false;
    if (state_ == State::kDone)
        return true;
    held_.append(block);
    // Step returns true after moving to another state with bytes possibly left, so one block may
    // finish several parts; false means waiting, done or failed.
    while (Step()) {
    }
    return state_ != State::kFailed;
}

bool KesMultipartReader::Fail()
{
    state_ = State::kFailed;
    held_.clear();
    held_.shrink_to_fit();
    return false;
}

bool KesMultipartReader::Emit(std::string_view content)
{
    if (content.empty())
        return true;
    if (keeping_)
        return onContent_(content);
    // The count runs across the whole body and is not reset between parts; exactly kMaxSkipped
    // bytes still pass, one more fails.
    skipped_ += content.size();
    return skipped_ <= kMaxSkipped;
}

bool KesMultipartReader::Step()
{
    switch (state_) {
    case State::kPreamble: {
        const size_t at = held_.find(delimiter_);
        if (at == std::string::npos) {
            // Keep what may be the start of the delimiter.
            const size_t keep = delimiter_.size() - 1;
            // With the delimiter "--ab" and "xx--a" held, xx goes out and --a waits for the next
            // block.
            if (held_.size() > keep) {
                if (!Emit(std::string_view(held_).substr(0, held_.size() - keep)))
                    return Fail();
                held_.erase(0, held_.size() - keep);
            }
            return false;
        }
        if (!Emit(std::string_view(held_).substr(0, at)))
            return Fail();
        held_.erase(0, at + delimiter_.size());
        state_ = State::kAfterDelimiter;
        return true;
    }
    case State::kAfterDelimiter: {
        if (held_.size() < 2)
            return false;
        if (held_.compare(0, 2, "--") == 0) {
            state_ = State::kDone;
            held_.clear();
            return false;
        }
        size_t at = 0;
        while (at < held_.size() && (held_[at] == ' ' || held_[at] == '\t'))
            ++at;
        // Checked before waiting for more, so a run of blanks cannot grow held_ without end: 64
        // pass, 65 fail.
        if (at > kMaxPadding)
            return Fail();
        if (at + 2 > held_.size())
            return false;
        // Counting comes after the wait above, so a delimiter split over blocks counts once;
        // sixteen parts pass and the seventeenth fails.
        if (held_.compare(at, 2, "\r\n") != 0 || ++parts_ > kMaxParts)
            return Fail();
        held_.erase(0, at + 2);
        state_ = State::kPartHead;
        return true;
    }
    case State::kPartHead: {
        size_t end = 0;
        size_t skip = 2;
        if (held_.size() < 2)
            return false;
        // A line break right here means a part without header fields: end stays 0 and only two
        // bytes are removed.
        if (held_.compare(0, 2, "\r\n") != 0) {
            end = held_.find("\r\n\r\n");
            skip = 4;
            // Past this size the head could only end beyond its limit.
            if (end == std::string::npos)
                return held_.size() > kMaxPartHead + 3 ? Fail() : false;
        }
        if (end > kMaxPartHead || !ReadPartHead(std::string_view(held_).substr(0, end)))
            return Fail();
        held_.erase(0, end + skip);
        state_ = State::kPartBody;
        return true;
    }
    case State::kPartBody: {
        const size_t at = held_.find(delimiter_);
        if (at == std::string::npos) {
            // Keep what may be the line break and the start of the delimiter.
            const size_t keep = delimiter_.size() + 1;
            // With the delimiter "--ab" keep is 5, so of "data\r\n--a" only data goes out; the
            // line break stays back because it may belong to the delimiter.
            if (held_.size() > keep) {
                if (!Emit(std::string_view(held_).substr(0, held_.size() - keep)))
                    return Fail();
                held_.erase(0, held_.size() - keep);
            }
            return false;
        }
        const bool lineBreak = at >= 2 && held_.compare(at - 2, 2, "\r\n") == 0;
        // The last content has to go out before onEnd_, which tells the handler that the part is
        // complete.
        if (!Emit(std::string_view(held_).substr(0, lineBreak ? at - 2 : at)))
            return Fail();
        if (keeping_ && !onEnd_())
            return Fail();
        keeping_ = false;
        held_.erase(0, at + delimiter_.size());
        state_ = State::kAfterDelimiter;
        return true;
    }
    case State::kDone:
    case State::kFailed:
        return false;
    }
    return false;
}

bool KesMultipartReader::ReadPartHead(std::string_view head)
{
    Part part;
    size_t start = 0;
    while (start <= head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string_view line = head.substr(start, end - start);
        start = end + 2;
        if (!KesHeaderText::StartsNoCase(line, "content-disposition:"))
            continue;
        const std::string_view value = KesHeaderText::TrimBlanks(line.substr(20));
        if (!KesHeaderText::StartsNoCase(value, "form-data"))
            return false;
        bool malformed = false;
        const auto parameters = Parameters(value, &malformed);
        if (malformed)
            return false;
        for (const auto& [key, text] : parameters) {
            // The first filled name and the first filename win. hasFileName is kept apart from the
            // text because filename="" is present yet empty.
            if (key == "name" && part.name.empty()) {
                part.name = text;
            } else if (key == "filename" && !part.hasFileName) {
                part.fileName = text;
                part.hasFileName = true;
            }
        }
    }
    // The handler is asked even when no content-disposition line was found; it then sees an empty
    // Part.
    switch (onHead_(part)) {
    case Take::kKeep:
        keeping_ = true;
        return true;
    case Take::kSkip:
        keeping_ = false;
        return true;
    case Take::kRefuse:
        // Step turns this false into a failure too; the flag lets IsRefused tell a handler's
        // refusal from a malformed body.
        refused_ = true;
        return false;
    }
    return false;
}
