#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Reads a multipart/form-data body as it arrives, block by block, handing the content of
// each part on without keeping it: only the bytes that may still turn out to be a delimiter
// are held back. A part's content ends at the next delimiter; the line break before a
// delimiter belongs to the delimiter, and a closing delimiter that follows the content
// directly (without that line break) is taken as well.
class KesMultipartReader {
public:
    struct Part {
        std::string name;      // the form field's name
        std::string fileName;  // as sent, empty when the part carries none
        bool hasFileName = false;
    };
    // What happens with a part once its head is read.
    enum class Take { kKeep, kSkip, kRefuse };
    using HeadHandler = std::function<Take(const Part&)>;
    // A block of a kept part's content; false stops the reading (a write failed).
    using ContentHandler = std::function<bool(std::string_view)>;
    // A kept part's content is complete.
    using EndHandler = std::function<bool()>;

    static constexpr size_t kMaxPartHead = 8 * 1024;
    static constexpr size_t kMaxSkipped = 64 * 1024;  // preamble and skipped parts together
    static constexpr int kMaxParts = 16;
    static constexpr size_t kMaxPadding = 64;  // blanks after a delimiter

    KesMultipartReader(std::string boundary, HeadHandler onHead, ContentHandler onContent, EndHandler onEnd);

    // The boundary of a Content-Type value "multipart/form-data; boundary=..."; empty when the
    // value is not such a type or the boundary is not one a client may choose.
    static std::string BoundaryOf(std::string_view contentType);

    // Reads the next block; false once the body is malformed, refused or too large, or a
    // handler stopped it. Bytes after the closing delimiter are ignored.
    bool Feed(std::string_view block);
    // Whether the closing delimiter has been read.
    bool IsComplete() const { return state_ == State::kDone; }
    bool IsFailed() const { return state_ == State::kFailed; }
    bool IsRefused() const { return refused_; }
    // Bytes held while waiting for more: at most a part head (kMaxPartHead + 3), and in a
    // part's content no more than the delimiter and the line break before it.
    size_t Held() const { return held_.size(); }

private:
    enum class State { kPreamble, kAfterDelimiter, kPartHead, kPartBody, kDone, kFailed };
    bool Step();
    bool Fail();
    bool Emit(std::string_view content);
    bool ReadPartHead(std::string_view head);

    std::string delimiter_;  // "--" and the boundary
    HeadHandler onHead_;
    ContentHandler onContent_;
    EndHandler onEnd_;
    State state_ = State::kPreamble;
    std::string held_;
    bool keeping_ = false;
    bool refused_ = false;
    size_t skipped_ = 0;
    int parts_ = 0;
};
