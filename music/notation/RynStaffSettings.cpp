/*
 * Holds the staff notation options and converts them to and from a map of text values. Three
 * tables pair each option key with a member pointer; WriteToMap, ReadFromMap and CopyFrom work
 * through those tables, while the tracks live in an ordered list of owned items stored as Item0,
 * Item1 and so on. ReadFromMap restores the defaults first, so an absent key keeps its default.
 * FitQuant picks a note divisor that suits a tick resolution, and the free functions at the end
 * translate divisors, bars per line and clefs to command ids and back.
 */
#include "music/notation/RynStaffSettings.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/basics/RynLoadProblem.h"

#include <climits>
#include <string>

namespace {

constexpr uint16_t kFileId = 2190;
constexpr int kLoadProblemStaff = 601;
// Ascending order matters: FitQuant treats the next entry as finer and the earlier ones as
// coarser, and the command ids are built from the positions. The limits 6 and 7 are written out
// where the table is used and must follow its size.
constexpr int kDivisors[] = {2, 4, 6, 8, 12, 16, 24};
constexpr int kNone = INT32_MIN;

// The order of the seven fields is a format shared with ParseItem, which reads them by position,
// so both have to change together.
std::string ItemText(const StaffTrackItem& item)
{
    CVrxTraceScope trace(kFileId, 11);
    return VrxWordToText(item.trackId) + "," + VrxBoolToText(item.active) + "," + VrxWordToText(item.clef) + ","
        + VrxIntToText(item.legers) + "," + VrxWordToText(item.fit) + "," + VrxWordToText(item.slash) + ","
        + VrxWordToText(item.controlFlags);
}

// Fields are converted from left to right until one fails, so item may be partly filled after
// false; ReadFromMap then drops it. Fields beyond the seventh are ignored.
bool ParseItem(const std::string& text, StaffTrackItem& item)
{
    CVrxTraceScope trace(kFileId, 12);
    std::vector<std::string> fields;
    VrxSplitText(fields, text, ",");
    if (fields.size() < 7)
        return false;
    int legers = 0;
    // The ledger limit is parsed into a local int; the comma expression then stores it and yields
    // true so that the chain carries on.
    return VrxTextToWord(item.trackId, fields[0]) && VrxTextToBool(item.active, fields[1])
        && VrxTextToWord(item.clef, fields[2], 0, 3) && VrxTextToInt(legers, fields[3], -1, 6)
        && (item.legers = legers, true) && VrxTextToWord(item.fit, fields[4], 1, 3)
        && VrxTextToWord(item.slash, fields[5], 0, 2) && VrxTextToWord(item.controlFlags, fields[6]);
}

// One option key: how it is written and read.
struct BoolOption {
    const char* key;
    bool CRynStaffSettings::*field;
};
struct WordOption {
    const char* key;
    uint16_t CRynStaffSettings::*field;
    uint16_t low;
    uint16_t high;
};
struct IntOption {
    const char* key;
    int32_t CRynStaffSettings::*field;
    int32_t low;
    int32_t high;
};

enum class Form { Bool, Word, Int };
struct OptionKey {
    Form form;
    int index;
};

// kWriteOrder refers to the entries of these tables by position, so append new options rather than
// inserting them. An option needs an entry in kWriteOrder to be written and read, whereas CopyFrom
// needs only the table.
constexpr BoolOption kBools[] = {
    {"UseSong", &CRynStaffSettings::m_useSong},
    {"MultiLine", &CRynStaffSettings::m_multiLine},
    {"TrackColor", &CRynStaffSettings::m_trackColor},
    {"FixedBars", &CRynStaffSettings::m_fixedBars},
    {"IgnoreShort", &CRynStaffSettings::m_ignoreShort},
    {"PermitDotted", &CRynStaffSettings::m_permitDotted},
    {"SectBreaks", &CRynStaffSettings::m_sectBreaks},
};
constexpr WordOption kWords[] = {
    {"ShowBarNum", &CRynStaffSettings::m_showBarNum, 0, 0xFFFF},
    {"PartTitles", &CRynStaffSettings::m_partTitles, 0, 5},
    {"OctavedNotes", &CRynStaffSettings::m_octavedNotes, 0, 2},
    {"BarDiv", &CRynStaffSettings::m_barDiv, 0, 2},
    {"TailBeam", &CRynStaffSettings::m_tailBeam, 0, 2},
    {"NoteNames", &CRynStaffSettings::m_noteNames, 1, 2},
    {"AcciHarm", &CRynStaffSettings::m_acciHarm, 0, 4},
};
constexpr IntOption kInts[] = {
    {"StaveSize", &CRynStaffSettings::m_staveSize, 25, 400},
    {"PartGap", &CRynStaffSettings::m_partGap, 25, 400},
    {"LineGap", &CRynStaffSettings::m_lineGap, 25, 400},
    {"Kerning", &CRynStaffSettings::m_kerning, 25, 400},
    {"StaveBars", &CRynStaffSettings::m_staveBars, 1, 8},
    {"Quant", &CRynStaffSettings::m_quant, INT32_MIN, INT32_MAX},
    {"AcciSpace", &CRynStaffSettings::m_acciSpace, -1, 1},
};

// The order in which the option keys are written.
constexpr OptionKey kWriteOrder[] = {
    {Form::Bool, 0}, {Form::Bool, 1}, {Form::Bool, 2}, {Form::Int, 0}, {Form::Int, 1}, {Form::Int, 2},
    {Form::Bool, 3}, {Form::Int, 3}, {Form::Int, 4}, {Form::Int, 5}, {Form::Bool, 4}, {Form::Bool, 5},
    {Form::Word, 0}, {Form::Bool, 6}, {Form::Word, 1}, {Form::Word, 2}, {Form::Word, 3}, {Form::Word, 4},
    {Form::Word, 5}, {Form::Int, 6}, {Form::Word, 6},
};

const StaffTrackItem& DefaultItem()
{
    CVrxTraceScope trace(kFileId, 13);
    static const StaffTrackItem item;
    return item;
}

} // namespace

bool StaffTrackItemsEqual(const StaffTrackItem& a, const StaffTrackItem& b)
{
    CVrxTraceScope trace(kFileId, 14);
    return a.trackId == b.trackId && a.active == b.active && a.clef == b.clef && a.legers == b.legers && a.fit == b.fit
        && a.slash == b.slash && a.controlFlags == b.controlFlags;
}

CRynStaffSettings::~CRynStaffSettings() = default;

// Variant 0 starts with m_useSong on and m_trackColor off, any other variant with the reverse. The
// item list is emptied as well.
void CRynStaffSettings::SetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    const bool printout = GetVariant() == 0;
    m_useSong = printout;
    m_multiLine = true;
    m_trackColor = !printout;
    m_quant = 4;
    m_ignoreShort = false;
    m_octavedNotes = 2;
    m_noteNames = 2;
    m_staveSize = 100;
    m_partGap = 100;
    m_lineGap = 100;
    m_fixedBars = false;
    m_kerning = 100;
    m_staveBars = 3;
    m_permitDotted = true;
    m_tailBeam = 1;
    m_acciSpace = 0;
    m_acciHarm = 2;
    m_showBarNum = 2;
    m_sectBreaks = true;
    m_partTitles = 5;
    m_barDiv = 2;
    m_items.clear();
}

void CRynStaffSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    // Clearing first keeps entries of an earlier, longer item list from being read back as extra
    // tracks.
    map.clear();
    for (size_t i = 0; i < m_items.size(); ++i)
        map["Item" + std::to_string(i)] = ItemText(*m_items[i]);
    for (const OptionKey& key : kWriteOrder) {
        switch (key.form) {
        case Form::Bool:
            map[kBools[key.index].key] = VrxBoolToText(this->*kBools[key.index].field);
            break;
        case Form::Word:
            map[kWords[key.index].key] = VrxWordToText(this->*kWords[key.index].field);
            break;
        case Form::Int:
            map[kInts[key.index].key] = VrxIntToText(this->*kInts[key.index].field);
            break;
        }
    }
}

bool CRynStaffSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    // The qualified call runs this class's version even when a derived class overrides
    // SetDefaults.
    CRynStaffSettings::SetDefaults();
    bool failed = false;
    // Reading stops at the first missing number: with Item0, Item1 and Item3 in the map, two items
    // are loaded and Item3 is never looked up.
    for (int i = 0;; ++i) {
        const auto it = map.find("Item" + std::to_string(i));
        if (it == map.end())
            break;
        auto item = NewTrackItem();
        if (!ParseItem(it->second, *item)) {
            failed = true;
            break;
        }
        m_items.push_back(std::move(item));
    }
    for (const OptionKey& key : kWriteOrder) {
        if (failed)
            break;
        const char* name = key.form == Form::Bool ? kBools[key.index].key
            : key.form == Form::Word             ? kWords[key.index].key
                                                 : kInts[key.index].key;
        const auto it = map.find(name);
        if (it == map.end())
            continue;
        switch (key.form) {
        case Form::Bool:
            failed = !VrxTextToBool(this->*kBools[key.index].field, it->second);
            break;
        case Form::Word: {
            const WordOption& option = kWords[key.index];
            failed = !VrxTextToWord(this->*option.field, it->second, option.low, option.high);
            break;
        }
        case Form::Int: {
            const IntOption& option = kInts[key.index];
            int value = 0;
            failed = !VrxTextToInt(value, it->second, option.low, option.high);
            if (!failed)
                this->*option.field = value;
            break;
        }
        }
    }
    // An empty list counts as a failure even when all options parsed. Nothing is rolled back on
    // false: the object holds defaults mixed with whatever was read before the stop.
    if (failed || m_items.empty()) {
        RynRecordLoadProblem(kLoadProblemStaff, 0xFFFF, 0xFFFF, 0xFFFF);
        return false;
    }
    return true;
}

void CRynStaffSettings::CopyFrom(const CKepSettings& otherBase, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    if (dynamic_cast<const CRynStaffSettings*>(&otherBase) == nullptr) {
        AssertFail(742);
        return;
    }
    const auto& other = static_cast<const CRynStaffSettings&>(otherBase);
    // Copying onto itself has to end here, since clearing m_items below would also empty the
    // source.
    if (&other == this)
        return;
    CKepSettings::CopyFrom(other, copyVariant);
    m_items.clear();
    // Each item is cloned because the list owns its items; the two objects can then be edited
    // independently.
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<StaffTrackItem>(*item));
    for (const BoolOption& option : kBools)
        this->*option.field = other.*option.field;
    for (const WordOption& option : kWords)
        this->*option.field = other.*option.field;
    for (const IntOption& option : kInts)
        this->*option.field = other.*option.field;
}

// Bounds check shared by the item setters. The caller passes its own assertion number in check,
// which tells the setters apart, and changes nothing when the result is null. The list keeps
// ownership of the item.
StaffTrackItem* CRynStaffSettings::ItemAt(int index, uint16_t check)
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(check);
        return nullptr;
    }
    return m_items[static_cast<size_t>(index)].get();
}

const StaffTrackItem& CRynStaffSettings::GetItem(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetItemCount()) {
        AssertFail(368);
        return DefaultItem();
    }
    return *m_items[static_cast<size_t>(index)];
}

int CRynStaffSettings::FindItem(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 15);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->trackId == trackId)
            return static_cast<int>(i);
    }
    return kNone;
}

void CRynStaffSettings::SetItemActive(int index, bool active)
{
    CVrxTraceScope trace(kFileId, 16);
    if (StaffTrackItem* item = ItemAt(index, 398))
        item->active = active;
}

// The setters store values without a range check. ParseItem accepts only clef 0 to 3, legers -1 to
// 6, fit 1 to 3 and slash 0 to 2, so callers have to stay within those ranges for the settings to
// load again.
void CRynStaffSettings::SetItemClef(int index, uint16_t clef)
{
    CVrxTraceScope trace(kFileId, 17);
    if (StaffTrackItem* item = ItemAt(index, 410))
        item->clef = clef;
}

void CRynStaffSettings::SetItemLegers(int index, int32_t legers)
{
    CVrxTraceScope trace(kFileId, 18);
    if (StaffTrackItem* item = ItemAt(index, 422))
        item->legers = legers;
}

void CRynStaffSettings::SetItemFit(int index, uint16_t fit)
{
    CVrxTraceScope trace(kFileId, 19);
    if (StaffTrackItem* item = ItemAt(index, 434))
        item->fit = fit;
}

void CRynStaffSettings::SetItemSlash(int index, uint16_t slash)
{
    CVrxTraceScope trace(kFileId, 20);
    if (StaffTrackItem* item = ItemAt(index, 447))
        item->slash = slash;
}

void CRynStaffSettings::SetItemControlFlags(int index, uint16_t flags)
{
    CVrxTraceScope trace(kFileId, 21);
    if (StaffTrackItem* item = ItemAt(index, 459))
        item->controlFlags = flags;
}

bool CRynStaffSettings::MoveItem(int index, bool up)
{
    CVrxTraceScope trace(kFileId, 22);
    const int count = GetItemCount();
    if (index < 0 || index >= count || (up && index == 0) || (!up && index == count - 1))
        return false;
    // This is the later slot of the pair: index 2 moved up swaps slots 1 and 2, moved down it
    // swaps 2 and 3.
    const size_t from = static_cast<size_t>(up ? index : index + 1);
    std::swap(m_items[from - 1], m_items[from]);
    return true;
}

// Tries m_quant itself, then the next finer divisor, then ever coarser ones. With m_quant 16, 120
// ticks leave a remainder of 8, but 24 divides them and is returned; 20 ticks fit none of 16, 24,
// 12, 8 and 6 and give 4. A value of m_quant that is not in the table gives 1.
int CRynStaffSettings::FitQuant(int ticksPerQuarter) const
{
    CVrxTraceScope trace(kFileId, 23);
    const int index = StaffQuantIndex(m_quant);
    if (index == kNone)
        return 1;
    const auto divides = [ticksPerQuarter](int divisor) { return ticksPerQuarter % divisor == 0; };
    if (divides(m_quant))
        return m_quant;
    if (index < 6 && divides(kDivisors[index + 1]))
        return kDivisors[index + 1];
    for (int coarser = index - 1; coarser >= 0; --coarser) {
        if (divides(kDivisors[coarser]))
            return kDivisors[coarser];
    }
    // Reached only with an odd tick count such as 15, because every divisor in the table is even
    // and 2 has been tried already.
    return 2;
}

void CRynStaffSettings::CopyDisplayValues(const CRynStaffSettings& other)
{
    CVrxTraceScope trace(kFileId, 24);
    m_quant = other.m_quant;
    m_fixedBars = other.m_fixedBars;
    m_staveBars = other.m_staveBars;
    m_kerning = other.m_kerning;
}

// Items are compared in list order, so the same tracks in another sequence count as a difference.
// Options such as m_staveSize, m_kerning and m_staveBars are left out, so a change to those alone
// answers false.
bool CRynStaffSettings::DiffersInContent(const CRynStaffSettings& other) const
{
    CVrxTraceScope trace(kFileId, 25);
    if (m_items.size() != other.m_items.size())
        return true;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!StaffTrackItemsEqual(*m_items[i], *other.m_items[i]))
            return true;
    }
    return m_quant != other.m_quant || m_octavedNotes != other.m_octavedNotes || m_noteNames != other.m_noteNames
        || m_acciHarm != other.m_acciHarm || m_ignoreShort != other.m_ignoreShort
        || m_permitDotted != other.m_permitDotted || m_acciSpace != other.m_acciSpace;
}

// Positions 0 to 6 map to ids 59874 to 59880: position 3, the divisor 8, gives 59877, and
// StaffQuantIndexFromCommand turns that back into 3.
int StaffQuantCommandId(int index)
{
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index > 6) {
        AssertFail(122);
        return 0;
    }
    return 59874 + index;
}

int StaffQuantIndexFromCommand(int commandId)
{
    CVrxTraceScope trace(kFileId, 8);
    if (commandId < 59874 || commandId > 59880) {
        AssertFail(133);
        return 0;
    }
    return commandId - 59874;
}

int StaffQuantDivisor(int index)
{
    CVrxTraceScope trace(kFileId, 9);
    if (index < 0 || index > 6) {
        AssertFail(145);
        return kDivisors[0];
    }
    return kDivisors[index];
}

// Unlike in the lookups above, an unknown value is an ordinary case here and gives kNone without
// an assertion; FitQuant relies on that.
int StaffQuantIndex(int divisor)
{
    CVrxTraceScope trace(kFileId, 26);
    for (int i = 0; i < 7; ++i) {
        if (kDivisors[i] == divisor)
            return i;
    }
    return kNone;
}

// Bars 1 to 8 map to 59889 to 59896, so 3 bars give 59891. As 0 is neither a valid bar count nor
// one of these ids, it means no match in both directions.
int StaveBarsCommandId(int bars)
{
    CVrxTraceScope trace(kFileId, 27);
    return bars >= 1 && bars <= 8 ? 59888 + bars : 0;
}

int StaveBarsFromCommand(int commandId)
{
    CVrxTraceScope trace(kFileId, 28);
    return commandId >= 59889 && commandId <= 59896 ? commandId - 59888 : 0;
}

// The ids do not follow the clef order: 59884 to 59887 stand for clefs 0, 2, 3 and 1, hence the
// explicit cases here and in the reverse function.
int StaffClefCommandId(int clef)
{
    CVrxTraceScope trace(kFileId, 10);
    switch (clef) {
    case 0:
        return 59884;
    case 1:
        return 59887;
    case 2:
        return 59885;
    case 3:
        return 59886;
    default:
        AssertFail(203);
        return 0;
    }
}

// Any id other than the three listed gives 0, the automatic clef, without an assertion; 59884 is
// covered that way.
int StaffClefFromCommand(int commandId)
{
    CVrxTraceScope trace(kFileId, 29);
    switch (commandId) {
    case 59885:
        return 2;
    case 59886:
        return 3;
    case 59887:
        return 1;
    default:
        return 0;
    }
}
