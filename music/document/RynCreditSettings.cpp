#include "music/document/RynCreditSettings.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/RynLoadProblem.h"
#include "platform/resources/KepResources.h"

#include <ctime>

namespace {

constexpr uint16_t kFileId = 2027;
// Limits in chars. The text limit holds for credits that are set or read, the label limit for
// labels read from a map, and the title limit for imported titles. Comments have no limit;
// kCommentPiece only sets how they are split when saved.
constexpr size_t kMaxText = 40;
constexpr size_t kMaxLabel = 16;
constexpr size_t kMaxTitle = 64;
constexpr size_t kCommentPiece = 30;
constexpr int kLoadProblemCredits = 501;

constexpr uint32_t kLabelsString = 10425;
constexpr uint32_t kPrefixesString = 10369;
constexpr uint32_t kUnknownString = 10552;
constexpr uint32_t kCopyrightString = 10555;
constexpr uint32_t kSongTitleString = 10426;
constexpr std::string_view kLineSeparator = " :  ";

// Field n of a "|"-separated string of the table.
std::string StringField(uint32_t id, size_t n)
{
    CVrxTraceScope trace(kFileId, 9);
    std::vector<std::string> fields;
    VrxSplitText(fields, KepLoadString(id), "|");
    // A field missing from the string gives empty text instead of an access past the end.
    return n < fields.size() ? fields[n] : std::string();
}

// A string of the table with its one "%s" filled.
std::string FormatString(uint32_t id, std::string_view value)
{
    CVrxTraceScope trace(kFileId, 10);
    std::string text = KepLoadString(id);
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

std::string Cut(std::string_view text, size_t limit)
{
    CVrxTraceScope trace(kFileId, 11);
    return std::string(text.substr(0, limit));
}

// Appends exactly width bytes: "Ann" in a field of 30 gives 3 characters and 27 zeros. A text that
// fills the field or is longer is clipped and gets no closing zero.
void AppendFixedField(std::vector<uint8_t>& tag, std::string_view text, size_t width)
{
    CVrxTraceScope trace(kFileId, 12);
    const size_t used = std::min(text.size(), width);
    tag.insert(tag.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(used));
    tag.insert(tag.end(), width - used, 0);
}

// The rights line of a copyright text. A text that already says it is a copyright (as most
// imported files' copyright events do: "\xA9 1999 ...", "(C) ...", "Copyright ...") stands as
// it is, so the line never reads "Copyright \xA9 \xA9 ...".
std::string CopyrightLine(const std::string& copyright)
{
    CVrxTraceScope trace(kFileId, 28);
    const size_t start = copyright.find_first_not_of(' ');
    const std::string_view text = std::string_view(copyright).substr(start == std::string::npos ? 0 : start);
    if (text.starts_with('\xA9') || VrxStartsWithNoCase(text, "(c)") || VrxStartsWithNoCase(text, "copyright"))
        return std::string(text);
    return FormatString(kCopyrightString, copyright);
}

const std::string* Find(const KepStringMap& map, const std::string& key)
{
    CVrxTraceScope trace(kFileId, 13);
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

} // namespace

std::string GetCreditLabel(uint16_t number, bool withFallback)
{
    CVrxTraceScope trace(kFileId, 14);
    if (number % 10 == 0 && number >= kRynCreditMusic && number <= kRynCreditCopyright)
        return StringField(kLabelsString, number / 10 - 1);
    return withFallback ? "Credit" + std::to_string(number) : std::string();
}

CRynCreditSettings::~CRynCreditSettings() = default;

void CRynCreditSettings::SetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    m_title.clear();
    m_showComments = false;
    m_comments.clear();
    // The list must be empty before the loop, so that SetCreditText adds each standard credit
    // afresh with its table label instead of keeping an old one.
    m_credits.clear();
    for (uint16_t number : {kRynCreditMusic, kRynCreditLyrics, kRynCreditArrangement, kRynCreditCopyright})
        SetCreditText(number, {});
}

void CRynCreditSettings::CopyFrom(const CKepSettings& otherBase, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 2);
    // The class is checked before the cast, since the fields below exist only in this class. On a
    // mismatch nothing is copied.
    if (!IsSameClass(otherBase)) {
        AssertFail(255);
        return;
    }
    const auto& other = static_cast<const CRynCreditSettings&>(otherBase);
    if (&other == this)
        return;
    CKepSettings::CopyFrom(other, copyVariant);
    m_title = other.m_title;
    m_showComments = other.m_showComments;
    m_comments = other.m_comments;
    m_credits = other.m_credits;
}

void CRynCreditSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 3);
    map.clear();
    map["Title"] = KepTextToHex(m_title);
    map["ShowComments"] = m_showComments ? "1" : "0";
    std::string comments;
    // Comments are turned to hex in pieces of 30 characters with '|' between them, so 70
    // characters give pieces of 30, 30 and 10. ReadFromMap drops the bars and decodes the joined
    // digits.
    for (size_t at = 0; at < m_comments.size(); at += kCommentPiece) {
        if (at != 0)
            comments += '|';
        comments += KepTextToHex(std::string_view(m_comments).substr(at, kCommentPiece));
    }
    map["Comments"] = comments;
    int index = 0;
    for (const auto& [number, credit] : m_credits) {
        // Keys count up from Credit0 without a gap, because reading stops at the first missing
        // key. The credit's own number is the first field of the value. Text and label are written
        // in hex so that a comma inside them cannot split the fields.
        map["Credit" + std::to_string(index++)]
            = VrxWordToText(number) + "," + KepTextToHex(credit.text) + "," + KepTextToHex(credit.label);
    }
}

bool CRynCreditSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 4);
    // Keys missing from the map leave the default values in place.
    SetDefaults();
    bool ok = true;
    if (const std::string* title = Find(map, "Title"))
        m_title = KepHexToText(*title);
    if (const std::string* show = Find(map, "ShowComments")) {
        int value = 0;
        // An unreadable flag makes the result false and also keeps the credit loop below from
        // starting. The comments are still read.
        if (VrxHexTextToInt(value, *show))
            m_showComments = value != 0;
        else
            ok = false;
    }
    if (const std::string* comments = Find(map, "Comments")) {
        std::string joined;
        for (char c : *comments) {
            if (c != '|')
                joined += c;
        }
        m_comments = KepHexToText(joined);
    }
    for (int i = 0; ok; ++i) {
        const std::string* value = Find(map, "Credit" + std::to_string(i));
        if (!value)
            break;
        std::vector<std::string> fields;
        VrxSplitText(fields, *value, ",");
        int number = 0;
        // Numbers are read as hex and must fit 16 bits. A bad entry ends the reading, but the
        // credits read before it stay.
        if (fields.empty() || !VrxHexTextToInt(number, fields[0], 0, 0xFFFF)) {
            ok = false;
            break;
        }
        const auto credit = static_cast<uint16_t>(number);
        const std::string text = Cut(KepHexToText(fields.size() > 1 ? fields[1] : std::string()), kMaxText);
        // The label comes from the string table for a standard number, then from the stored third
        // field, then from the "Credit" fallback. A standard credit therefore shows the table's
        // wording even when the map holds another.
        std::string label = GetCreditLabel(credit, false);
        if (label.empty() && fields.size() > 2)
            label = KepHexToText(fields[2]);
        if (label.empty())
            label = GetCreditLabel(credit, true);
        label = Cut(label, kMaxLabel);
        // A credit already present, such as the four defaults or a repeated number, gets only its
        // text replaced and keeps its label.
        if (HasCredit(credit))
            SetCreditText(credit, text);
        else
            AddCredit(credit, label, text);
    }
    // However the reading failed, one load problem is recorded.
    if (!ok)
        RynRecordLoadProblem(kLoadProblemCredits, 0, 0, 0);
    return ok;
}

// Returns null for an unknown number. The pointer leads into m_credits, so it must not be kept
// once the credits are cleared or copied over.
const CRynCredit* CRynCreditSettings::FindCredit(uint16_t number) const
{
    CVrxTraceScope trace(kFileId, 15);
    const auto it = m_credits.find(number);
    return it == m_credits.end() ? nullptr : &it->second;
}

std::string CRynCreditSettings::GetCreditText(uint16_t number) const
{
    CVrxTraceScope trace(kFileId, 16);
    const CRynCredit* credit = FindCredit(number);
    return credit ? credit->text : std::string();
}

std::string CRynCreditSettings::GetStoredLabel(uint16_t number) const
{
    CVrxTraceScope trace(kFileId, 17);
    const CRynCredit* credit = FindCredit(number);
    return credit ? credit->label : std::string();
}

int CRynCreditSettings::GetCreditNumbers(std::vector<uint16_t>& numbers) const
{
    CVrxTraceScope trace(kFileId, 18);
    numbers.clear();
    for (const auto& entry : m_credits)
        numbers.push_back(entry.first);
    return static_cast<int>(numbers.size());
}

// Replaces an existing credit of that number completely, label included, and stores both strings
// uncut. SetCreditText is the way to change a text within the limit and keep the label.
void CRynCreditSettings::AddCredit(uint16_t number, std::string_view label, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 19);
    m_credits[number] = CRynCredit{number, std::string(label), std::string(text)};
}

void CRynCreditSettings::SetCreditText(uint16_t number, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 5);
    auto it = m_credits.find(number);
    if (it != m_credits.end())
        it->second.text = Cut(text, kMaxText);
    else
        AddCredit(number, GetCreditLabel(number, true), Cut(text, kMaxText));
}

void CRynCreditSettings::SetCopyrightYear()
{
    CVrxTraceScope trace(kFileId, 20);
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    SetCreditText(kRynCreditCopyright, std::to_string(local.tm_year + 1900));
}

void CRynCreditSettings::SetImportedCredits(std::string_view title, std::string_view copyright, std::string_view comments)
{
    CVrxTraceScope trace(kFileId, 21);
    m_title = Cut(title, kMaxTitle);
    // A file this program exported writes the copyright as its label, " :  " and the text
    // (MakeCreditEvent); read back, the credit is the text alone.
    const auto own = m_credits.find(kRynCreditCopyright);
    // The prefix uses the label this object holds now, so the text is recognised only when it was
    // written with the same label.
    const std::string prefix = (own != m_credits.end() ? own->second.label : GetCreditLabel(kRynCreditCopyright, true))
        + std::string(kLineSeparator);
    if (copyright.substr(0, prefix.size()) == prefix)
        copyright.remove_prefix(prefix.size());
    SetCreditText(kRynCreditCopyright, copyright);
    m_comments = comments;
}

bool CRynCreditSettings::IsComplete(bool lyricsRequired) const
{
    CVrxTraceScope trace(kFileId, 22);
    return IsCreditFilled(kRynCreditMusic) && IsCreditFilled(kRynCreditCopyright)
        && (!lyricsRequired || IsCreditFilled(kRynCreditLyrics));
}

std::string CRynCreditSettings::GetAuthorLine() const
{
    CVrxTraceScope trace(kFileId, 23);
    std::string line = GetCreditText(kRynCreditMusic);
    const std::string lyrics = GetCreditText(kRynCreditLyrics);
    // Music by Ann and lyrics by Bob give "Ann & Bob". The same name in both is given once, and an
    // empty side leaves the other alone without the "&".
    if (!lyrics.empty() && lyrics != line) {
        if (!line.empty())
            line += " & ";
        line += lyrics;
    }
    return line;
}

std::string CRynCreditSettings::MusicName() const
{
    CVrxTraceScope trace(kFileId, 24);
    const std::string name = GetCreditText(kRynCreditMusic);
    // An empty credit is replaced by a table string, so the lines built from this name do not end
    // after their prefix.
    return name.empty() ? KepLoadString(kUnknownString) : name;
}

std::string CRynCreditSettings::LyricsName() const
{
    CVrxTraceScope trace(kFileId, 25);
    const std::string name = GetCreditText(kRynCreditLyrics);
    return name.empty() ? KepLoadString(kUnknownString) : name;
}

void CRynCreditSettings::GetCreditLines(std::vector<std::string>& lines, bool withLyrics) const
{
    CVrxTraceScope trace(kFileId, 6);
    lines.clear();
    // The names are compared after the table string has stood in for empty ones. When both credits
    // are empty they are equal and give the single shared line. Prefix field 0 goes with music, 1
    // with lyrics and 2 with one name for both.
    const std::string music = MusicName();
    const std::string lyrics = LyricsName();
    if (!withLyrics) {
        lines.push_back(StringField(kPrefixesString, 0) + music);
    } else if (music != lyrics) {
        lines.push_back(StringField(kPrefixesString, 0) + music);
        lines.push_back(StringField(kPrefixesString, 1) + lyrics);
    } else {
        lines.push_back(StringField(kPrefixesString, 2) + music);
    }
    const std::string copyright = GetCreditText(kRynCreditCopyright);
    if (!copyright.empty())
        lines.push_back(CopyrightLine(copyright));
}

std::string CRynCreditSettings::GetCreditSummary(bool copyrightInstead, bool withLyrics) const
{
    CVrxTraceScope trace(kFileId, 26);
    if (copyrightInstead) {
        const std::string copyright = GetCreditText(kRynCreditCopyright);
        return copyright.empty() ? std::string() : CopyrightLine(copyright);
    }
    const std::string music = MusicName();
    const std::string lyrics = LyricsName();
    if (!withLyrics)
        return StringField(kPrefixesString, 0) + music;
    // Same choice as in GetCreditLines, but two different names are joined by a comma into one
    // line.
    if (music != lyrics)
        return StringField(kPrefixesString, 0) + music + ", " + StringField(kPrefixesString, 1) + lyrics;
    return StringField(kPrefixesString, 2) + music;
}

int CRynCreditSettings::GetLineCount() const
{
    CVrxTraceScope trace(kFileId, 27);
    // Counts the title and each credit with text. MakeCreditEvent must skip exactly the same empty
    // entries, or a valid line number would run into its last assertion.
    int count = m_title.empty() ? 0 : 1;
    for (const auto& entry : m_credits) {
        if (!entry.second.text.empty())
            ++count;
    }
    return count;
}

void CRynCreditSettings::MakeCreditEvent(int line, CKepEventKernel& record) const
{
    CVrxTraceScope trace(kFileId, 7);
    if (line < 0 || line >= GetLineCount()) {
        AssertFail(623);
        return;
    }
    CKepMidiEvent event;
    if (line == 0 && !m_title.empty()) {
        record = *event.SetText(FormatString(kSongTitleString, m_title));
        return;
    }
    int position = m_title.empty() ? line : line - 1;
    for (const auto& [number, credit] : m_credits) {
        if (credit.text.empty() || position-- != 0)
            continue;
        // SetImportedCredits strips this same label and separator, so the two must change
        // together.
        const std::string text = credit.label + std::string(kLineSeparator) + credit.text;
        record = number == kRynCreditCopyright ? *event.SetCopyright(text) : *event.SetText(text);
        return;
    }
    AssertFail(651);
}

void CRynCreditSettings::MakeId3Tag(std::vector<uint8_t>& tag, std::string_view fallbackTitle) const
{
    CVrxTraceScope trace(kFileId, 8);
    tag.clear();
    AppendFixedField(tag, "TAG", 3);
    // The fields have no names in the tag and are found by their offset alone. Each one must be
    // appended in this order at full width, even when it is empty, as the two blank 30-byte fields
    // are.
    AppendFixedField(tag, m_title.empty() ? fallbackTitle : std::string_view(m_title), 30);
    AppendFixedField(tag, GetCreditText(kRynCreditMusic), 30);
    AppendFixedField(tag, {}, 30);
    // The year is the first run of four digits in the copyright; "(c) 2024 Ann" gives 2024.
    const std::string copyright = GetCreditText(kRynCreditCopyright);
    std::string year;
    for (size_t i = 0; i + 4 <= copyright.size() && year.empty(); ++i) {
        bool digits = true;
        for (size_t k = 0; k < 4; ++k)
            digits = digits && copyright[i + k] >= '0' && copyright[i + k] <= '9';
        if (digits)
            year = copyright.substr(i, 4);
    }
    AppendFixedField(tag, year, 4);
    AppendFixedField(tag, {}, 30);
    tag.push_back(255); // no genre
    // The widths add up as 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128, the fixed size of this tag.
    if (tag.size() != 128)
        AssertFail(690);
}
