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
constexpr int kGroupsPerLine = 20;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view line)
{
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
    explicit BlockReader(std::string_view data)
        : m_data(data)
    {
    }

    // Reads the next block into lines[0, count), reusing the strings' storage; false at the
    // end of the data.
    bool Next(std::vector<std::string>& lines, size_t& count)
    {
        std::string_view line;
        do {
            if (!NextLine(line))
                return false;
        } while (line.empty());
        count = 0;
        Put(lines, count, line);
        while (NextLine(line) && !line.empty()) {
            if (line.front() == '|')
                lines[count - 1].append(line);
            else
                Put(lines, count, line);
        }
        return true;
    }

    size_t Position() const { return m_position; }

private:
    bool NextLine(std::string_view& line)
    {
        if (m_position >= m_data.size())
            return false;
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

    static void Put(std::vector<std::string>& lines, size_t& count, std::string_view line)
    {
        if (count == lines.size())
            lines.emplace_back();
        lines[count++].assign(line);
    }

    std::string_view m_data;
    size_t m_position = 0;
};

bool IsBracketLine(std::string_view line)
{
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// Adds the key=value lines[1, count) to the map; false for a line without "=" or a repeated key.
bool ReadKeyLines(KepStringMap& map, const std::vector<std::string>& lines, size_t count)
{
    for (size_t i = 1; i < count; ++i) {
        const std::string& line = lines[i];
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        if (!map.emplace(line.substr(0, equals), line.substr(equals + 1)).second)
            return false;
    }
    return true;
}

// One line with its "|" characters starting continuation lines, then CR LF.
void AppendLine(std::string& out, std::string_view line)
{
    for (const char c : line) {
        if (c == '|')
            out += "\r\n\t";
        out.push_back(c);
    }
    out += "\r\n";
}

void AppendPair(std::string& out, std::string_view key, std::string_view value)
{
    std::string line;
    line.reserve(key.size() + value.size() + 1);
    line.append(key).append("=").append(value);
    AppendLine(out, line);
}

void AppendSectionText(std::string& out, std::string_view name, const KepStringMap& map)
{
    std::string bracket;
    bracket.append("[").append(name).append("]");
    AppendLine(out, bracket);
    for (const auto& [key, value] : map)
        AppendPair(out, key, value);
    out += "\r\n";
}

void Encipher(std::string& out, std::string_view plain, const uint8_t key[16])
{
    const size_t groups = (plain.size() + 2) / 3;
    out.reserve(out.size() + groups * 4 + (groups / kGroupsPerLine + 1) * 2);
    size_t k = 0;
    for (size_t g = 0; g < groups; ++g) {
        uint8_t bytes[3];
        const size_t start = g * 3;
        const int count = static_cast<int>(std::min<size_t>(3, plain.size() - start));
        for (int i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(static_cast<uint8_t>(plain[start + static_cast<size_t>(i)]) ^ key[k++ % 16]);
        char quantum[4];
        KepBase64EncodeQuantum(quantum, bytes, count);
        out.append(quantum, 4);
        if ((g + 1) % kGroupsPerLine == 0 || g + 1 == groups)
            out += "\r\n";
    }
}

// The deciphered body from the next block of the reader; false for a line whose length is
// not a multiple of 4 or a group that does not decode.
bool Decipher(BlockReader& reader, std::string& body, const uint8_t key[16])
{
    std::vector<std::string> lines;
    size_t count = 0;
    body.clear();
    if (!reader.Next(lines, count))
        return true;
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        if (line.size() % 4 != 0)
            return false;
        body.reserve(body.size() + line.size() / 4 * 3);
        for (size_t at = 0; at < line.size(); at += 4) {
            uint8_t bytes[3];
            const int n = KepBase64DecodeQuantum(bytes, line.data() + at);
            if (n < 1)
                return false;
            for (int j = 0; j < n; ++j)
                body.push_back(static_cast<char>(bytes[j] ^ key[k++ % 16]));
        }
    }
    return true;
}

bool ReadWholeFile(CPlatformFile& file, std::string& data)
{
    const int64_t length = file.GetLength();
    if (length <= 0 || length > INT32_MAX || !file.SeekTo(0))
        return false;
    data.resize(static_cast<size_t>(length));
    return file.Read(data.data(), data.size()) == length;
}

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
    if (m_type.empty() || !file.SeekTo(0))
        return false;
    // The header keys in a fixed order, Type first, so that a peek at the first bytes
    // finds the file kind even behind a long Author.
    std::string out;
    AppendLine(out, "[" + m_headerName + "]");
    AppendPair(out, "Type", m_type);
    AppendPair(out, "Subtype", VrxWordToText(m_subtype));
    AppendPair(out, "Version", VrxWordToText(m_version));
    AppendPair(out, "Creator", m_creator);
    AppendPair(out, "Author", m_author);
    AppendPair(out, "Encrypt", VrxDwordToText(m_encrypt));
    out += "\r\n";

    std::string plainBody;
    std::string& sectionsOut = m_encrypt != 0 ? plainBody : out;
    for (size_t i = 0; i < m_sectionNames.size(); ++i)
        AppendSectionText(sectionsOut, m_sectionNames[i], m_sectionMaps[i]);

    size_t length = out.size();
    if (!file.Write(out.data(), out.size()))
        return false;
    if (m_encrypt != 0) {
        uint8_t key[16];
        if (m_encrypt != 1 || !KepGetArchiveKey(m_creator, key))
            return false;
        out.clear();
        Encipher(out, plainBody, key);
        if (!file.Write(out.data(), out.size()))
            return false;
        length += out.size();
    }
    return file.SetLength(length);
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
    if (!reader.Next(lines, count) || !ReadHeader(lines, count)) {
        Clear();
        return kKepArchiveWrongType;
    }

    std::string body;
    std::string_view sections = std::string_view(data).substr(reader.Position());
    if (m_encrypt != 0) {
        uint8_t key[16];
        if (m_encrypt != 1 || !KepGetArchiveKey(m_creator, key) || !Decipher(reader, body, key)) {
            Clear();
            return kKepArchiveUnknownCipher;
        }
        sections = body;
        std::string().swap(data);
    }

    BlockReader sectionReader(sections);
    const auto length = static_cast<int32_t>(sections.size());
    while (sectionReader.Next(lines, count)) {
        if (!AppendSection(lines, count)) {
            Clear();
            return kKepArchiveBadLayout;
        }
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
    const auto wanted = static_cast<size_t>(std::min<int64_t>(length, kPeekSize));
    char head[kPeekSize];
    if (file.Read(head, wanted) != static_cast<int64_t>(wanted))
        return false;

    std::vector<std::string> lines;
    size_t count = 0;
    BlockReader reader(std::string_view(head, wanted));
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
    if (type == header.end() || subtype == header.end() || version == header.end() || creator == header.end()
        || encrypt == header.end())
        return false;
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
    m_sectionNames.push_back(lines[0].substr(1, lines[0].size() - 2));
    m_sectionMaps.push_back(std::move(map));
    return true;
}
