/*
 * Feeds hand-written multipart bodies and request heads to KesMultipartReader and KesRequestHead
 * and checks what they accept, refuse and report. For the multipart tests ReadInBlocks gives the
 * reader its callbacks, cuts the body into slices and gathers the outcome in a ReadForm, which the
 * tests compare with what was put in. One set of bodies is read with several slice sizes, since
 * the result must not depend on where a slice ends. The request head tests pass a whole head in
 * one call and look at the status and fields.
 */
#include "tools/communityserver/KesMultipartReader.h"
#include "tools/communityserver/KesRequestHead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// ok and complete are separate answers: ok says that no Feed call failed, complete is what
// IsComplete returned after the last one. A body cut off within the song leaves ok true and
// complete false.
struct ReadForm {
    std::vector<KesMultipartReader::Part> parts;
    std::string content;  // of the part named UploadFile
    int ends = 0;
    bool ok = false;
    bool complete = false;
    size_t mostHeld = 0;
};

// Reads the body in blocks of the given size (0: all at once).
ReadForm ReadInBlocks(const std::string& boundary, const std::string& body, size_t block)
{
    ReadForm form;
    KesMultipartReader reader(
        boundary,
        [&form](const KesMultipartReader::Part& part) {
            // Recorded before the decision below, so parts also lists the skipped and refused
            // ones.
            form.parts.push_back(part);
            if (part.fileName.find('\0') != std::string::npos)
                return KesMultipartReader::Take::kRefuse;
            return part.name == "UploadFile" ? KesMultipartReader::Take::kKeep : KesMultipartReader::Take::kSkip;
        },
        [&form](std::string_view bytes) {
            form.content.append(bytes);
            return true;
        },
        [&form] {
            ++form.ends;
            return true;
        });
    form.ok = true;
    // For block 0 the step is the whole body, so the loop runs once. An empty body makes the step
    // 0 too, but then the loop condition is false from the start.
    const size_t step = block == 0 ? body.size() : block;
    for (size_t at = 0; at < body.size() && form.ok; at += step) {
        form.ok = reader.Feed(std::string_view(body).substr(at, step));
        form.mostHeld = std::max(form.mostHeld, reader.Held());
    }
    form.complete = reader.IsComplete();
    return form;
}

// The s suffix keeps the full length, so the NUL bytes stay in the string instead of ending it.
// The line break and two dashes in the middle look like the start of a delimiter and must come out
// as song data.
const std::string kSong = "VRS\x00\x01\r\n--not-the-boundary\r\n\xFF\x00tail"s;

} // namespace

TEST(MultipartReader, TheFileIsReadExactlyWhateverTheClientAndTheBlocks)
{
    const std::string b = "---------------------------98765432109";
    const std::string part = "Content-Disposition: form-data; name=\"UploadFile\"; filename=\"My Song\"\r\n"
                             "Content-Type: application/octet-stream\r\n\r\n";
    const struct {
        const char* client;
        std::string body;
    } cases[] = {
        // curl and browsers: the line break before each delimiter belongs to the delimiter
        {"standard", "--" + b + "\r\n" + part + kSong + "\r\n--" + b + "--\r\n"},
        // the program's own form: the closing delimiter follows the song directly
        {"program", "--" + b + "\r\n" + part + kSong + "--" + b + "--\r\n"},
        {"browser with other fields and a preamble",
         "preamble\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"Title\"\r\n\r\nA title\r\n--" + b
             + "\r\n" + part + kSong + "\r\n--" + b + "\r\nContent-Disposition: form-data; name=\"Go\"\r\n\r\n1\r\n--"
             + b + "--\r\nepilogue"},
        {"padding after a delimiter", "--" + b + " \t\r\n" + part + kSong + "\r\n--" + b + "--"},
    };
    for (const auto& c : cases) {
        // Blocks of one byte put a cut between any two bytes, so also inside the delimiters and
        // part heads; 0 is the uncut reference.
        for (const size_t block : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(41)}) {
            const ReadForm form = ReadInBlocks(b, c.body, block);
            EXPECT_TRUE(form.ok && form.complete) << c.client << " in blocks of " << block;
            EXPECT_EQ(form.content, kSong) << c.client << " in blocks of " << block;
            EXPECT_EQ(form.ends, 1) << c.client;
        }
    }
    const ReadForm form = ReadInBlocks(b, cases[0].body, 0);
    ASSERT_EQ(form.parts.size(), 1u);
    EXPECT_EQ(form.parts[0].fileName, "My Song");
    EXPECT_TRUE(form.parts[0].hasFileName);
}

TEST(MultipartReader, AFileStreamsThroughWithOnlyADelimiterHeld)
{
    const std::string b = "xyz";
    std::string song(4 * 1024 * 1024, '\0');
    // 131 and 251 have no common factor, so the pattern runs through all values 0 to 250 before it
    // repeats. The byte after a 13 is always 144 and after a 45 always 176, so neither a line
    // break nor two dashes can occur in the song to imitate a delimiter.
    for (size_t i = 0; i < song.size(); ++i)
        song[i] = static_cast<char>(i * 131 % 251);
    const std::string body = "--xyz\r\nContent-Disposition: form-data; name=\"UploadFile\"; filename=\"big\"\r\n\r\n" + song
        + "\r\n--xyz--\r\n";
    const ReadForm form = ReadInBlocks(b, body, 64 * 1024);
    EXPECT_TRUE(form.complete);
    EXPECT_TRUE(form.content == song);
    // 2 + 3 + 1 is 6, one byte less than the 7 of a line break, two dashes and the boundary: a
    // tail of up to 6 bytes may still grow into a delimiter, a longer one is decided.
    EXPECT_LE(form.mostHeld, 2 + b.size() + 1);
    EXPECT_LE(ReadInBlocks(b, body.substr(0, body.size() - 20), 64 * 1024).mostHeld, 2 + b.size() + 1);
}

TEST(MultipartReader, MalformedOrRefusedFormsFail)
{
    const std::string b = "bnd";
    const std::string good = "Content-Disposition: form-data; name=\"UploadFile\"; filename=\"s\"\r\n\r\n";
    std::string manyParts;
    // The loop includes kMaxParts itself, which makes one part more than the limit.
    for (int i = 0; i <= KesMultipartReader::kMaxParts; ++i)
        manyParts += "--bnd\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n";
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a name with a NUL is refused", "--bnd\r\nContent-Disposition: form-data; name=\"UploadFile\"; filename=\"x\0y\"\r\n\r\nS\r\n--bnd--"s},
        {"a delimiter followed by neither a line break nor --", "--bnd\r\n" + good + "S\r\n--bndXY\r\n"},
        {"a part head without end", "--bnd\r\n" + std::string(KesMultipartReader::kMaxPartHead + 10, 'h')},
        {"another disposition than form-data", "--bnd\r\nContent-Disposition: attachment; name=\"UploadFile\"\r\n\r\nS\r\n--bnd--"},
        {"too many parts", manyParts + "--bnd--"},
        {"a preamble without end", std::string(KesMultipartReader::kMaxSkipped + 10, 'p')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ReadInBlocks(b, c.body, 5).ok) << c.what;
    // A body that stops before its closing delimiter is not complete.
    const ReadForm cut = ReadInBlocks(b, "--bnd\r\n" + good + "Song", 3);
    // Running out of input is no error for Feed. Only IsComplete tells a cut body from a whole
    // one, and the end callback waits for the delimiter after the song.
    EXPECT_TRUE(cut.ok);
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.ends, 0);
}

TEST(MultipartReader, TheBoundaryComesFromAFormContentType)
{
    // An empty boundary is the expected answer for a type that gives no usable one. The long case
    // has 71 characters, one more than a MIME boundary may have.
    const struct {
        const char* type;
        const char* boundary;
    } cases[] = {
        {"multipart/form-data; boundary=---------------------------98765432109", "---------------------------98765432109"},
        {"Multipart/Form-Data; charset=utf-8; boundary=\"a b:c\"", "a b:c"},
        {"multipart/form-data;boundary=xy", "xy"},
        {"multipart/form-data", ""},
        {"multipart/mixed; boundary=xy", ""},
        {"text/plain; boundary=xy", ""},
        {"multipart/form-data; boundary=", ""},
        {"multipart/form-data; boundary=\"ends in a space \"", ""},
        {"multipart/form-data; boundary=a\x01b", ""},
        {"multipart/form-data; boundary=12345678901234567890123456789012345678901234567890123456789012345678901",
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KesMultipartReader::BoundaryOf(c.type), c.boundary) << c.type;
}

TEST(RequestHead, OnlyWellFormedHeadsAreRead)
{
    // The heads come without their closing blank line. Status 0 means that the head was read,
    // another value is an HTTP error status.
    const struct {
        std::string head;
        int status;
    } cases[] = {
        {"GET /Publication/Songs HTTP/1.1\r\nHost: 127.0.0.1:80\r\nCookie: a=b", 0},
        {"POST /Member/Upload HTTP/1.0", 0},
        {"GET  / HTTP/1.1", 400},
        {"GET / HTTP/1.1 extra", 400},
        {"GET /", 400},
        {"GET / HTTP/2", 400},
        {"G(T / HTTP/1.1", 400},
        {"GET /a\x01 HTTP/1.1", 400},
        {"GET / HTTP/1.1\r\nNo colon here", 400},
        {"GET / HTTP/1.1\r\n: empty name", 400},
        {"GET / HTTP/1.1\r\nBad Name: x", 400},
        {"GET / HTTP/1.1\r\nX: a\rb", 400},
        {"GET / HTTP/1.1\r\nX: " + std::string(KesRequestHead::kMaxHead, 'x'), 431},
    };
    for (const auto& c : cases) {
        KesRequestHead head;
        EXPECT_EQ(head.Parse(c.head), c.status) << c.head.substr(0, 60);
    }
    KesRequestHead head;
    ASSERT_EQ(head.Parse("GET /x?y=1 HTTP/1.1\r\nHOST:  127.0.0.1 \r\nCookie: a=b\r\nCookie: c=d"), 0);
    EXPECT_EQ(head.Method(), "GET");
    EXPECT_EQ(head.Target(), "/x?y=1");
    EXPECT_EQ(head.Value("host"), "127.0.0.1");
    EXPECT_EQ(head.Value("COOKIE"), "a=b");
    // The request line has 14 characters, its line break 2 and the field 4, so 20 is where the
    // field's own line break begins, not where the body starts.
    EXPECT_EQ(KesRequestHead::FindEnd("GET / HTTP/1.1\r\nA: b\r\n\r\nbody"), 20u);
}

TEST(RequestHead, TheBodyLengthIsOnePlainNumber)
{
    // The last value still fits in uint64_t, so its refusal cannot be left to an overflow of that
    // type. Repeated lengths are accepted only when they agree.
    const struct {
        const char* fields;
        bool ok;
        uint64_t length;
    } cases[] = {
        {"", true, 0},
        {"\r\nContent-Length: 12", true, 12},
        {"\r\nContent-Length: 12\r\ncontent-length: 12", true, 12},
        {"\r\nContent-Length: 12\r\nContent-Length: 13", false, 0},
        {"\r\nContent-Length: 1x", false, 0},
        {"\r\nContent-Length: -1", false, 0},
        {"\r\nContent-Length: +5", false, 0},
        {"\r\nContent-Length: ", false, 0},
        {"\r\nContent-Length: 9999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        KesRequestHead head;
        ASSERT_EQ(head.Parse(std::string("POST / HTTP/1.1") + c.fields), 0) << c.fields;
        // Starts at a value no case expects, so a BodyLength that returns true without setting the
        // length is noticed.
        uint64_t length = 99;
        EXPECT_EQ(head.BodyLength(length), c.ok) << c.fields;
        if (c.ok) {
            EXPECT_EQ(length, c.length) << c.fields;
        }
    }
}
