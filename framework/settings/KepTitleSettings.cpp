/*
 * Holds the title page choices of a report kind and exchanges them with a map of texts. Derived
 * classes say what their kind offers, and Validate takes away what it does not. Resetting, reading
 * and copying all end in Validate, so stored choices fit the kind afterwards. The fields are
 * public, so code that sets them directly has to call Validate itself.
 */
#include "framework/settings/KepTitleSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

namespace {
constexpr uint16_t kFileId = 1102;

// Reads the keys in order; once one fails, later keys are not parsed.
class CMapReader {
public:
    explicit CMapReader(const KepStringMap& map) : m_map(map) {}
    bool ok = true;

    void Switch(const char* key, bool& value)
    {
        CVrxTraceScope trace(kFileId, 6);
        // An absent key leaves both the value and ok as they are. Find returns null once ok is
        // false, so this assignment cannot turn an earlier failure back into success.
        if (const std::string* text = Find(key))
            ok = VrxTextToBool(value, *text);
    }
    void Word(const char* key, uint16_t& value, uint16_t min, uint16_t max)
    {
        CVrxTraceScope trace(kFileId, 7);
        if (const std::string* text = Find(key))
            ok = VrxTextToWord(value, *text, min, max);
    }
    void Short(const char* key, int16_t& value, int16_t min, int16_t max)
    {
        CVrxTraceScope trace(kFileId, 8);
        if (const std::string* text = Find(key))
            ok = VrxTextToShort(value, *text, min, max);
    }

private:
    const std::string* Find(const char* key) const
    {
        CVrxTraceScope trace(kFileId, 9);
        if (!ok)
            return nullptr;
        const auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : &found->second;
    }
    // Held by reference: the map must outlive the reader.
    const KepStringMap& m_map;
};
} // namespace

// Reaches pure virtual methods through Validate, so it must not be called from this class's
// constructor or destructor.
void CKepTitleSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    title.clear();
    banner = 1;
    showItem1 = showItem2 = true;
    hideBannerFooter = true;
    bannerBorder = 4;
    bannerBreak = 0;
    contents = 1;
    hideContentsFooter = true;
    contentsBreak = 1;
    contentsColumns = 0;
    linesBetween = true;
    leaders = 1;
    rowHeadingsLeft = true;
    contentsRows = 40;
    contentsBorder = 2;
    // The defaults hold only what the report kind offers, as a read would leave them.
    Validate();
}

void CKepTitleSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    map.clear();
    // An empty title is written as it is, so the choice of the default title survives a write and
    // a read.
    map["Title"] = title;
    map["Banner"] = VrxWordToText(banner);
    map["ShowItem1"] = VrxBoolToText(showItem1);
    map["ShowItem2"] = VrxBoolToText(showItem2);
    map["HideBanFooter"] = VrxBoolToText(hideBannerFooter);
    map["BannerBord"] = VrxWordToText(bannerBorder);
    map["BannerBreak"] = VrxWordToText(bannerBreak);
    map["Contents"] = VrxWordToText(contents);
    map["HideTocFooter"] = VrxBoolToText(hideContentsFooter);
    map["TocBreak"] = VrxWordToText(contentsBreak);
    map["TocCols"] = VrxWordToText(contentsColumns);
    map["LinesBetween"] = VrxBoolToText(linesBetween);
    map["Leaders"] = VrxWordToText(leaders);
    map["RowHeadLeft"] = VrxBoolToText(rowHeadingsLeft);
    map["TocRows"] = VrxShortToText(contentsRows);
    map["TocBordCombo"] = VrxWordToText(contentsBorder);
}

bool CKepTitleSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    // The defaults go in first, so a key missing from the map ends with its default value.
    ResetDefaults();
    const auto stored = map.find("Title");
    // Taken outside the reader because no text is refused as a title.
    if (stored != map.end())
        title = stored->second;
    // The order of these calls decides what a failed read leaves behind: an unusable "TocCols"
    // keeps the values read from "Banner" to "TocBreak", while "LinesBetween" and those after it
    // stay at their defaults.
    CMapReader reader(map);
    reader.Word("Banner", banner, 0, 2);
    reader.Switch("ShowItem1", showItem1);
    reader.Switch("ShowItem2", showItem2);
    reader.Switch("HideBanFooter", hideBannerFooter);
    reader.Word("BannerBord", bannerBorder, 0, 5);
    reader.Word("BannerBreak", bannerBreak, 0, 2);
    reader.Word("Contents", contents, 0, 2);
    reader.Switch("HideTocFooter", hideContentsFooter);
    reader.Word("TocBreak", contentsBreak, 1, 2);
    reader.Word("TocCols", contentsColumns, 0, 8);
    reader.Switch("LinesBetween", linesBetween);
    reader.Word("Leaders", leaders, 0, 3);
    reader.Switch("RowHeadLeft", rowHeadingsLeft);
    reader.Short("TocRows", contentsRows, 20, 80);
    reader.Word("TocBordCombo", contentsBorder, 0, 4);
    // Runs after a failed read as well, so even a partly read group holds only what the kind
    // offers.
    Validate();
    return reader.ok;
}

void CKepTitleSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    // Checked before anything is written, so an object of another class leaves this one unchanged.
    // A title group of a different report kind passes the cast.
    const auto* source = dynamic_cast<const CKepTitleSettings*>(&other);
    if (source == nullptr) {
        AssertFail(1691);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    title = source->title;
    banner = source->banner;
    showItem1 = source->showItem1;
    showItem2 = source->showItem2;
    hideBannerFooter = source->hideBannerFooter;
    bannerBorder = source->bannerBorder;
    bannerBreak = source->bannerBreak;
    contents = source->contents;
    hideContentsFooter = source->hideContentsFooter;
    contentsBreak = source->contentsBreak;
    contentsColumns = source->contentsColumns;
    linesBetween = source->linesBetween;
    leaders = source->leaders;
    rowHeadingsLeft = source->rowHeadingsLeft;
    contentsRows = source->contentsRows;
    contentsBorder = source->contentsBorder;
    // The source may belong to a kind that offers more: its contents value 2 becomes 1 here when
    // this kind has no matrix.
    Validate();
}

std::string CKepTitleSettings::GetTitle() const
{
    CVrxTraceScope trace(kFileId, 10);
    // The default is looked up on each call and not stored, so title stays empty until a text is
    // set.
    return title.empty() ? GetDefaultTitle() : title;
}

// Only narrows the choices: a banner item without a label is switched off, but none is switched
// on. Running it twice gives the same result as once.
void CKepTitleSettings::Validate()
{
    CVrxTraceScope trace(kFileId, 5);
    if (contents == 2 && !IsMatrixAvailable())
        contents = 1;
    if (GetShowItemLabel(true) == nullptr)
        showItem1 = false;
    if (GetShowItemLabel(false) == nullptr)
        showItem2 = false;
}

bool CKepTitleSettings::IsBannerInline(bool countContents) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (banner != 1 || bannerBreak != 0)
        return false;
    // With banner 1, bannerBreak 0 and contents 1, the answer is true when contents are not
    // counted and false when they are. Contents 2 without a matrix counts as no contents.
    return !countContents || contents == 0 || (contents == 2 && !IsMatrixAvailable());
}
