#pragma once
#include "framework/foundation/KepStringMap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPlatformFile;

// Message ids that CKepArchive::Read answers.
inline constexpr int kKepArchiveReadError = 6280; // the file cannot be read
inline constexpr int kKepArchiveWrongType = 6281; // no valid header section
inline constexpr int kKepArchiveUnknownCipher = 6282; // enciphered body that cannot be deciphered
inline constexpr int kKepArchiveBadLayout = 6283; // a section that is not [name] plus key=value lines

// The one file format of the program's documents (songs, styles, printing templates): a text
// file of named sections of key=value lines, after a header section that names the file kind
// and version and says whether the rest is enciphered. Lines end with CR LF; a "|" inside a
// line is written as CR LF, a tab and "|", and such continuation lines are joined on reading.
// The archive never opens or closes files: callers hand it an open file.
class CKepArchive {
public:
    explicit CKepArchive(std::string_view headerName);
    virtual ~CKepArchive();
    CKepArchive(const CKepArchive&) = delete;
    CKepArchive& operator=(const CKepArchive&) = delete;

    void Clear();
    // Clears the archive, sections included, and sets the header fields. Encrypt 0 writes
    // plain sections, 1 an enciphered body.
    void SetHeader(std::string_view type, uint16_t subtype, uint16_t version, std::string_view creator,
        std::string_view author, uint32_t encrypt);
    void AddSection(std::string_view name, const KepStringMap& map);

    const std::string& GetType() const { return m_type; }
    uint16_t GetSubtype() const { return m_subtype; }
    uint16_t GetVersion() const { return m_version; }
    const std::string& GetCreator() const { return m_creator; }
    const std::string& GetAuthor() const { return m_author; }
    uint32_t GetEncrypt() const { return m_encrypt; }
    int GetSectionCount() const { return static_cast<int>(m_sectionNames.size()); }
    // An index outside 0 to count-1 is an internal fault and answers an empty section.
    const std::string& GetSectionName(int index) const;
    const KepStringMap& GetSectionMap(int index) const;

    // Writes the archive from the start of the file and cuts the file there. False when
    // Type is empty, on a file error, or when the body cannot be enciphered.
    bool Write(CPlatformFile& file);
    // Reads the whole file: 0, or one of the message ids above with the archive left empty.
    // A progress range other than 0 moves the status-bar progress after each section.
    int Read(CPlatformFile& file, int32_t progressRange);
    // Reads the header pairs from the first 128 bytes of the file; true when the file begins
    // with the header section of that name. A header longer than that is cut.
    static bool PeekHeader(KepStringMap& map, CPlatformFile& file, std::string_view headerName);

private:
    bool ReadHeader(const std::vector<std::string>& lines, size_t count);
    bool AppendSection(const std::vector<std::string>& lines, size_t count);

    std::string m_headerName;
    std::string m_type;
    uint16_t m_subtype = 0;
    uint16_t m_version = 0;
    std::string m_creator;
    std::string m_author;
    uint32_t m_encrypt = 0;
    std::vector<std::string> m_sectionNames;
    std::vector<KepStringMap> m_sectionMaps;
};
