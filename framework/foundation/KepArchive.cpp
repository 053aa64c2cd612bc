/*
 * Stores named sections of key=value pairs as CR LF text behind a bracketed header, and reads them
 * back. Writing sends the header in plain text through a buffered writer, which can then switch to
 * enciphering for the sections. Reading loads the whole file, takes the header as the first block,
 * deciphers the rest in place if the header asks for it, and parses the sections block by block.
 * The key is derived from the creator named in the header, so the header has to be readable before
 * the sections. A failed read leaves the archive's header fields and sections empty.
 */
#include "framework/foundation/KepArchive.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepArchiveKey.h"
#include "framework/foundation/KepStatusProgress.h"
#include "framework/foundation/KepTextUtility.h"
#include "platform/core/MulDiv.h"
#include "platform/shell/PlatformFile.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint16_t kFileId = 1040;
constexpr size_t kPeekSize = 128;
// 20 groups of 4 characters make Base64 lines of 80 characters, which carry 60 bytes.
constexpr int kGroupsPerLine = 20;

bool IsSpace(char c)
{
    CVrxTraceScope trace(kFileId, 13);
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a view into the same memory, not a copy; DecipherInPlace relies on this to find a line's
// offset in the data.
std::string_view Trim(std::string_view line)
{
    CVrxTraceScope trace(kFileId, 14);
    while (!line.empty() && IsSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && IsSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

// Walks the data block by block. A block is a run of non-blank lines (lines end with CR LF,
// every line trimmed); lines that begin with "|" continue the line before them.
class BlockReader {
public:
    // Keeps a view only, so the data must outlive the reader and must not be reallocated while it
    // is in use.
    explicit BlockReader(std::string_view data)
        : m_data(data)
    {
    }

    // Reads the next block into lines[0, count), reusing the strings' storage; false at the
    // end of the data.
    bool Next(std::vector<std::string>& lines, size_t& count)
    {
        CVrxTraceScope trace(kFileId, 15);
        std::string_view line;
        do {
            if (!NextLine(line))
                return false;
        } while (line.empty());
        // The vector is not shrunk between blocks, so strings from an earlier, longer block can
        // remain past count. Callers must go by count, not lines.size().
        count = 0;
        Put(lines, count, line);
        // The blank line that ends the block is consumed as well, so Position() then stands behind
        // it, where Read picks up the sections.
        while (NextLine(line) && !line.empty()) {
            if (line.front() == '|')
                lines[count - 1].append(line);
            else
                Put(lines, count, line);
        }
        return true;
    }

    size_t Position() const {
        CVrxTraceScope trace(kFileId, 16);
        return m_position;
    }

    // The next line, trimmed; false at the end of the data.
    bool NextLine(std::string_view& line)
    {
        CVrxTraceScope trace(kFileId, 17);
        if (m_position >= m_data.size())
            return false;
        // Only CR LF ends a line; a lone line feed inside the text stays part of it. The last line
        // needs no line end.
        const size_t end = m_data.find("\r\n", m_position);
        if (end == std::string_view::npos) {
            line = Trim(m_data.substr(m_position));
            m_position = m_data.size();
        } else {
            line = Trim(m_data.substr(m_position, end - m_position));
            m_position = end + 2;
        }
        return true;
    }

private:
    static void Put(std::vector<std::string>& lines, size_t& count, std::string_view line)
    {
        CVrxTraceScope trace(kFileId, 18);
        if (count == lines.size())
            lines.emplace_back();
        lines[count++].assign(line);
    }

    std::string_view m_data;
    size_t m_position = 0;
};

bool IsBracketLine(std::string_view line)
{
    CVrxTraceScope trace(kFileId, 19);
    // The length test keeps a single character from serving as both brackets; "[]" passes with an
    // empty name.
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Adds the key=value lines[1, count) to the map; false for a line without "=" or a repeated key.
bool ReadKeyLines(KepStringMap& map, const std::vector<std::string>& lines, size_t count)
{
    CVrxTraceScope trace(kFileId, 20);
    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        // Splits at the first "=", so a value may contain more of them: "a=b=c" gives key "a" and
        // value "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        if (!map.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            return false;
    }
    return true;
}

// Writes the archive text to the file through a small buffer, enciphering it on the way
// when given a key, so that no copy of the whole archive is ever held.
class ArchiveWriter {
public:
    explicit ArchiveWriter(CPlatformFile& file)
        : m_file(file)
    {
        CVrxTraceScope trace(kFileId, 21);
        // The extra room is for text that carries the buffer past the flush threshold, which Put
        // tests after appending.
        m_buffer.reserve(kFlushSize + 1024);
    }

    // From now on every byte is combined with the key and written as Base64.
    void StartCipher(const uint8_t key[16])
    {
        CVrxTraceScope trace(kFileId, 22);
        // Text already in the buffer stays plain, because enciphering happens as bytes enter Put.
        // The first byte put after this call meets key[0], as DecipherInPlace expects.
        std::copy(key, key + 16, m_key);
        m_cipher = true;
    }

    void Put(std::string_view text)
    {
        CVrxTraceScope trace(kFileId, 23);
        if (!m_cipher) {
            m_buffer.append(text);
        } else {
            for (const char c : text) {
                // The key repeats every 16 bytes, and its index runs on across calls, so the 17th
                // byte meets key[0] again however the text was divided among calls. Bytes wait
                // here until three make a full Base64 group.
                m_pending[m_pendingCount++] = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ m_key[m_keyIndex++ % 16]);
                if (m_pendingCount == 3)
                    PutGroup();
            }
        }
        if (m_buffer.size() >= kFlushSize)
            Flush();
    }

    // One line, each "|" in it starting a continuation line, then CR LF.
    void PutLine(std::string_view line)
    {
        CVrxTraceScope trace(kFileId, 24);
        size_t start = 0;
        // "Author=a|b" is written as "Author=a", then a new line with a tab and "|b". The tab is
        // trimmed on reading and the bar marks the line as a continuation.
        for (size_t bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1) {
            Put(line.substr(start, bar - start));
            Put("\r\n\t|");
        }
        Put(line.substr(start));
        Put("\r\n");
    }

    void PutPair(std::string_view key, std::string_view value)
    {
        CVrxTraceScope trace(kFileId, 25);
        // The key must hold no "=", since ReadKeyLines splits at the first one. m_line is shared
        // scratch space, so the arguments must not point into it.
        m_line.assign(key).append("=").append(value);
        PutLine(m_line);
    }

    void PutSection(std::string_view name, const KepStringMap& map)
    {
        CVrxTraceScope trace(kFileId, 26);
        m_line.assign("[").append(name).append("]");
        PutLine(m_line);
        for (const auto& [key, value] : map)
            PutPair(key, value);
        // The blank line closes the block; without it the next section's name would be read as a
        // key line of this one. An empty map leaves just the name line, which reads back as an
        // empty section.
        Put("\r\n");
    }

    // Writes what is left (the last Base64 group and its line end) and cuts the file after it.
    bool Finish()
    {
        CVrxTraceScope trace(kFileId, 27);
        // One or two bytes may still wait for a full group and would be lost without this.
        if (m_cipher && m_pendingCount > 0)
            PutGroup();
        // When the group count is a multiple of 20, PutGroup has already ended the line, and
        // another line end would add a blank one.
        if (m_cipher && m_groups % kGroupsPerLine != 0)
            m_buffer += "\r\n";
        Flush();
        // Cutting the file removes the tail of a longer earlier content. After a failed write the
        // length is left alone.
        return m_ok && m_file.SetLength(m_written);
    }

    bool Flush()
    {
        CVrxTraceScope trace(kFileId, 28);
        // One failure sticks: later calls skip the write and keep returning false, so Put need not
        // report errors and Finish gives the outcome for the whole archive.
        m_ok = m_ok && m_file.Write(m_buffer.data(), m_buffer.size());
        m_written += m_buffer.size();
        m_buffer.clear();
        return m_ok;
    }

private:
    static constexpr size_t kFlushSize = 64 * 1024;

    void PutGroup()
    {
        CVrxTraceScope trace(kFileId, 29);
        char quantum[4];
        KepBase64EncodeQuantum(quantum, m_pending, m_pendingCount);
        m_buffer.append(quantum, 4);
        m_pendingCount = 0;
        if (++m_groups % kGroupsPerLine == 0)
            m_buffer += "\r\n";
    }

    CPlatformFile& m_file;
    std::string m_buffer;
    std::string m_line;
    // Becomes the final file length in Finish, so writing must start at the beginning of the file,
    // as Write ensures by seeking to 0.
    size_t m_written = 0;
    bool m_ok = true;
    bool m_cipher = false;
    uint8_t m_key[16] = {};
    size_t m_keyIndex = 0;
    uint8_t m_pending[3] = {};
    int m_pendingCount = 0;
    size_t m_groups = 0;
};

// Deciphers the next block of the reader's data in place: the plain bytes replace the
// Base64 text from the block's start on (3 bytes for every 4 characters, so they never
// overtake the text still to be read). False for a line whose length is not a multiple of
// 4 or a group that does not decode.
bool DecipherInPlace(BlockReader& reader, std::string& data, std::string_view& body, const uint8_t key[16])
{
    CVrxTraceScope trace(kFileId, 30);
    body = {};
    std::string_view line;
    do {
        // No text after the header means an archive without sections, which is valid and leaves
        // the body empty.
        if (!reader.NextLine(line))
            return true;
    } while (line.empty());
    // The line is a view into data, so the pointer difference is its offset.
    const size_t start = static_cast<size_t>(line.data() - data.data());
    size_t write = start;
    size_t k = 0;
    do {
        if (line.size() % 4 != 0)
            return false;
        for (size_t at = 0; at < line.size(); at += 4) {
            uint8_t bytes[3];
            // The group is decoded into a separate array before anything is written back. An
            // 80-character line shrinks to 60 bytes, so writing stays behind the next line's text.
            const int n = KepBase64DecodeQuantum(bytes, line.data() + at);
            if (n < 1)
                return false;
            // k counts plain bytes across groups and lines, in step with the writer's key index;
            // restarting it per line would garble the text, as 60 is no multiple of 16.
            for (int j = 0; j < n; ++j, ++k)
                data[write++] = static_cast<char>(bytes[j] ^ key[k % 16]);
        }
    } while (reader.NextLine(line) && !line.empty());
    // The body ends at the first blank line after the cipher text. It is a view into data, which
    // must stay alive while the sections are parsed.
    body = std::string_view(data).substr(start, write - start);
    return true;
}

bool ReadWholeFile(CPlatformFile& file, std::string& data)
{
    CVrxTraceScope trace(kFileId, 31);
    const int64_t length = file.GetLength();
    // An empty file counts as a failure. The upper limit lets Read hold sizes and positions in
    // 32-bit integers for its progress figures.
    if (length <= 0 || length > INT32_MAX || !file.SeekTo(0))
        return false;
    data.resize(static_cast<size_t>(length));
    return file.Read(data.data(), data.size()) == length;
}

// These two are returned by reference for a bad index, so they have to outlive the call.
const std::string kEmptyName;
const KepStringMap kEmptyMap;

} // namespace

CKepArchive::CKepArchive(std::string_view headerName)
    : m_headerName(headerName)
{
    CVrxTraceScope trace(kFileId, 1);
}

CKepArchive::~CKepArchive()
{
    CVrxTraceScope trace(kFileId, 2);
}

void CKepArchive::Clear()
{
    // The header name given to the constructor stays, as it tells which kind of archive this
    // object reads and writes.
    CVrxTraceScope trace(kFileId, 3);
    m_type.clear();
    m_subtype = 0;
    m_version = 0;
    m_creator.clear();
    m_author.clear();
    m_encrypt = 0;
    m_sectionNames.clear();
    m_sectionMaps.clear();
}

void CKepArchive::SetHeader(std::string_view type, uint16_t subtype, uint16_t version, std::string_view creator,
    std::string_view author, uint32_t encrypt)
{
    CVrxTraceScope trace(kFileId, 4);
    // This drops existing sections too, so the header must be set before AddSection. The text
    // arguments must not point into this object's own strings, which are emptied before being
    // copied to.
    Clear();
    m_type = type;
    m_subtype = subtype;
    m_version = version;
    m_creator = creator;
    m_author = author;
    m_encrypt = encrypt;
}

void CKepArchive::AddSection(std::string_view name, const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 5);
    // Names and maps are parallel lists matched by index, so both must grow together. Repeated
    // names are accepted and keep their order.
    m_sectionNames.emplace_back(name);
    m_sectionMaps.push_back(map);
}

const std::string& CKepArchive::GetSectionName(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetSectionCount()) {
        AssertFail(442);
        return kEmptyName;
    }
    return m_sectionNames[static_cast<size_t>(index)];
}

const KepStringMap& CKepArchive::GetSectionMap(int index) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetSectionCount()) {
        AssertFail(453);
        return kEmptyMap;
    }
    return m_sectionMaps[static_cast<size_t>(index)];
}

bool CKepArchive::Write(CPlatformFile& file)
{
    CVrxTraceScope trace(kFileId, 8);
    // A header without a type is refused before anything is written.
    if (m_type.empty() || !file.SeekTo(0))
        return false;
    // The header keys in a fixed order, Type first, so that a peek at the first bytes
    // finds the file kind even behind a long Author.
    ArchiveWriter writer(file);
    writer.PutLine("[" + m_headerName + "]");
    writer.PutPair("Type", m_type);
    writer.PutPair("Subtype", VrxWordToText(m_subtype));
    writer.PutPair("Version", VrxWordToText(m_version));
    writer.PutPair("Creator", m_creator);
    writer.PutPair("Author", m_author);
    writer.PutPair("Encrypt", VrxDwordToText(m_encrypt));
    writer.Put("\r\n");
    if (m_encrypt != 0) {
        uint8_t key[16];
        // 1 is the one cipher value accepted, and 0 means plain text; Read applies the same test.
        if (m_encrypt != 1 || !KepGetArchiveKey(m_creator, key)) {
            writer.Finish(); // the header stays in the file, as a reader would find it
            return false;
        }
        // Brings a write error on the header to light before the sections are enciphered.
        if (!writer.Flush())
            return false;
        writer.StartCipher(key);
    }
    for (size_t i = 0; i < m_sectionNames.size(); ++i)
        writer.PutSection(m_sectionNames[i], m_sectionMaps[i]);
    return writer.Finish();
}

int CKepArchive::Read(CPlatformFile& file, int32_t progressRange)
{
    CVrxTraceScope trace(kFileId, 9);
    Clear();
    std::string data;
    if (!ReadWholeFile(file, data))
        return kKepArchiveReadError;

    std::vector<std::string> lines;
    size_t count = 0;
    BlockReader reader(data);
    // The first block must be the header; afterwards the reader stands at the sections, whether
    // plain or enciphered.
    if (!reader.Next(lines, count) || !ReadHeader(lines, count)) {
        Clear();
        return kKepArchiveWrongType;
    }

    std::string_view sections = std::string_view(data).substr(reader.Position());
    if (m_encrypt != 0) {
        uint8_t key[16];
        // On success, sections is redirected from the Base64 text to the plain text that now lies
        // in data.
        if (m_encrypt != 1 || !KepGetArchiveKey(m_creator, key) || !DecipherInPlace(reader, data, sections, key)) {
            Clear();
            return kKepArchiveUnknownCipher;
        }
    }

    BlockReader sectionReader(sections);
    const auto length = static_cast<int32_t>(sections.size());
    while (sectionReader.Next(lines, count)) {
        if (!AppendSection(lines, count)) {
            Clear();
            return kKepArchiveBadLayout;
        }
        // The share of the text consumed scales the range: position 500 of 2000 with a range of
        // 100 reports 25. The length cannot be 0 here, since a block was found.
        if (progressRange != 0)
            KepStepStatusProgress(MulDiv(progressRange, static_cast<int32_t>(sectionReader.Position()), length));
    }
    return 0;
}

bool CKepArchive::PeekHeader(KepStringMap& map, CPlatformFile& file, std::string_view headerName)
{
    CVrxTraceScope trace(kFileId, 10);
    map.clear();
    const int64_t length = file.GetLength();
    if (length <= 0 || !file.SeekTo(0))
        return false;
    // Reads at most 128 bytes, so the map holds just the pairs that begin there, and the value at
    // the cut can be incomplete. No key is needed because the header is plain text.
    const auto wanted = static_cast<size_t>(std::min<int64_t>(length, kPeekSize));
    char head[kPeekSize];
    if (file.Read(head, wanted) != static_cast<int64_t>(wanted))
        return false;

    std::vector<std::string> lines;
    size_t count = 0;
    BlockReader reader(std::string_view(head, wanted));
    // The size is compared first, so the name has to fill the brackets exactly and a longer name
    // with the same beginning is refused.
    if (!reader.Next(lines, count) || lines[0].size() != headerName.size() + 2 || !IsBracketLine(lines[0])
        || std::string_view(lines[0]).substr(1, headerName.size()) != headerName || !ReadKeyLines(map, lines, count)) {
        map.clear();
        return false;
    }
    return true;
}

bool CKepArchive::ReadHeader(const std::vector<std::string>& lines, size_t count)
{
    CVrxTraceScope trace(kFileId, 11);
    if (lines[0].size() != m_headerName.size() + 2 || !IsBracketLine(lines[0])
        || std::string_view(lines[0]).substr(1, m_headerName.size()) != m_headerName)
        return false;
    KepStringMap header;
    if (!ReadKeyLines(header, lines, count))
        return false;
    const auto type = header.find("Type");
    const auto subtype = header.find("Subtype");
    const auto version = header.find("Version");
    const auto creator = header.find("Creator");
    const auto encrypt = header.find("Encrypt");
    // Author is the one field that may be absent; lacking any of these five makes the header
    // invalid.
    if (type == header.end() || subtype == header.end() || version == header.end() || creator == header.end()
        || encrypt == header.end())
        return false;
    // A failure here can leave some numbers already set; Read clears the object in that case.
    if (!VrxTextToWord(m_subtype, subtype->second) || !VrxTextToWord(m_version, version->second)
        || !VrxTextToDword(m_encrypt, encrypt->second))
        return false;
    m_type = type->second;
    m_creator = creator->second;
    const auto author = header.find("Author");
    if (author != header.end())
        m_author = author->second;
    return true;
}

bool CKepArchive::AppendSection(const std::vector<std::string>& lines, size_t count)
{
    CVrxTraceScope trace(kFileId, 12);
    if (!IsBracketLine(lines[0]))
        return false;
    KepStringMap map;
    if (!ReadKeyLines(map, lines, count))
        return false;
    // Name and map are stored only after the lines have parsed, so the two lists stay equally
    // long. "[Page]" has 6 characters, and 4 of them from position 1 give "Page".
    m_sectionNames.push_back(lines[0].substr(1, lines[0].size() - 2));
    m_sectionMaps.push_back(std::move(map));
    return true;
}
