/*
 * Keeps an ordered list of chord or scale types and owns each entry. Types are copied in, and
 * lookups hand out pointers to the set's own entries. Bit 0 of the kind word, stored by Init,
 * decides how defaults are loaded, types are sorted by size and symbols are spaced. The formatting
 * methods split a packed pattern into root and type id, then search the list for the id.
 */
#include "music/theory/RynFormulaSettings.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/core/MulDiv.h"

namespace {
constexpr uint16_t kFileId = 2105;
} // namespace

void CRynFormulaSettings::Init(uint16_t kindWord, uint16_t level)
{
    CVrxTraceScope trace(kFileId, 1);
    m_kindWord = kindWord;
    m_level = level;
    CKepSettings::Init(kindWord, level);
}

bool CRynFormulaSettings::IsChordSet() const
{
    CVrxTraceScope trace(kFileId, 2);
    return (m_kindWord & 1) != 0;
}

int CRynFormulaSettings::GetCount() const
{
    CVrxTraceScope trace(kFileId, 3);
    return int(m_formulas.size());
}

// The pointer stays the set's property. Entries live on the heap, so inserting or moving others
// does not disturb it, but removing this entry or clearing the set ends its life.
const CRynFormula* CRynFormulaSettings::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount()) {
        AssertFail(368);
        return nullptr;
    }
    return m_formulas[size_t(index)].get();
}

void CRynFormulaSettings::SetAt(int index, const CRynFormula* formula)
{
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= GetCount() || formula == nullptr) {
        AssertFail(403);
        return;
    }
    // Overwrites the entry in place, so pointers handed out earlier stay valid and see the new
    // contents.
    m_formulas[size_t(index)]->Copy(*formula);
}

void CRynFormulaSettings::InsertAt(int index, const CRynFormula& formula)
{
    CVrxTraceScope trace(kFileId, 6);
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount()) {
        AssertFail(415);
        return;
    }
    auto copy = std::make_unique<CRynFormula>();
    copy->Copy(formula);
    m_formulas.insert(m_formulas.begin() + index, std::move(copy));
}

void CRynFormulaSettings::Add(const CRynFormula* formula)
{
    CVrxTraceScope trace(kFileId, 7);
    if (formula == nullptr) {
        AssertFail(428);
        return;
    }
    Add(*formula);
}

void CRynFormulaSettings::Add(const CRynFormula& formula)
{
    CVrxTraceScope trace(kFileId, 25);
    auto copy = std::make_unique<CRynFormula>();
    copy->Copy(formula);
    m_formulas.push_back(std::move(copy));
}

void CRynFormulaSettings::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 8);
    if (index < 0 || index >= GetCount()) {
        AssertFail(441);
        return;
    }
    m_formulas.erase(m_formulas.begin() + index);
}

void CRynFormulaSettings::Move(int from, int to)
{
    CVrxTraceScope trace(kFileId, 9);
    if (from < 0 || from >= GetCount()) {
        AssertFail(455);
        return;
    }
    if (to < 0 || to > GetCount() - 1) {
        AssertFail(456);
        return;
    }
    // The target is the position after removal: moving 0 to 2 in A B C D first leaves B C D, then
    // gives B C A D. The last index is therefore still a valid insertion point in the shortened
    // list.
    auto entry = std::move(m_formulas[size_t(from)]);
    m_formulas.erase(m_formulas.begin() + from);
    m_formulas.insert(m_formulas.begin() + to, std::move(entry));
}

void CRynFormulaSettings::SetActive(int index, bool active)
{
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= GetCount()) {
        AssertFail(479);
        return;
    }
    m_formulas[size_t(index)]->SetActive(active);
}

void CRynFormulaSettings::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 11);
    m_formulas.clear();
}

int32_t CRynFormulaSettings::FindIndexById(uint32_t id) const
{
    CVrxTraceScope trace(kFileId, 12);
    // The whole mask must match, and the first match in list order is returned.
    for (size_t i = 0; i < m_formulas.size(); ++i)
        if (m_formulas[i]->GetPresentMask() == id)
            return int32_t(i);
    return KEP_NONE;
}

const CRynFormula* CRynFormulaSettings::FindById(uint32_t id) const
{
    CVrxTraceScope trace(kFileId, 13);
    int32_t index = FindIndexById(id);
    return index == KEP_NONE ? nullptr : m_formulas[size_t(index)].get();
}

int32_t CRynFormulaSettings::FindIndexByName(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 14);
    for (size_t i = 0; i < m_formulas.size(); ++i)
        if (m_formulas[i]->GetName() == name)
            return int32_t(i);
    return KEP_NONE;
}

int CRynFormulaSettings::GetActiveIndices(std::vector<int>& indices) const
{
    CVrxTraceScope trace(kFileId, 15);
    indices.clear();
    for (size_t i = 0; i < m_formulas.size(); ++i)
        if (m_formulas[i]->IsActive())
            indices.push_back(int(i));
    return int(indices.size());
}

int CRynFormulaSettings::GetActiveCount() const
{
    CVrxTraceScope trace(kFileId, 16);
    int count = 0;
    for (const auto& formula : m_formulas)
        if (formula->IsActive())
            ++count;
    return count;
}

// Lists active types from fewest to most notes, keeping list order among equals. With note counts
// 4, 3, 3 for entries 0, 1 and 2, all active, the result is 1, 2, 0. The return value counts the
// active types, not the listed indices.
int CRynFormulaSettings::GetActiveIndicesBySize(std::vector<int>& indices) const
{
    CVrxTraceScope trace(kFileId, 17);
    indices.clear();
    int largest = IsChordSet() ? 8 : 12;
    int sizes[13] = {};
    // Inactive entries keep -1, which matches no size in the passes below.
    std::vector<int8_t> noteCounts(m_formulas.size(), -1);
    int active = 0;
    for (size_t i = 0; i < m_formulas.size(); ++i) {
        if (!m_formulas[i]->IsActive())
            continue;
        ++active;
        int count = m_formulas[i]->GetNoteCount();
        noteCounts[i] = int8_t(count);
        if (count >= 2 && count <= largest)
            ++sizes[count];
    }
    for (int size = 2; size <= largest; ++size) {
        if (sizes[size] == 0)
            continue;
        for (size_t i = 0; i < m_formulas.size(); ++i)
            if (noteCounts[i] == size)
                indices.push_back(int(i));
    }
    // The two differ when an active type has fewer than 2 notes or more than the largest size;
    // such a type is counted but not listed.
    if (active != int(indices.size()))
        AssertFail(551);
    return active;
}

const CRynFormula* CRynFormulaSettings::GetFirst(bool activeOnly) const
{
    CVrxTraceScope trace(kFileId, 18);
    for (const auto& formula : m_formulas)
        if (!activeOnly || formula->IsActive())
            return formula.get();
    return nullptr;
}

void CRynFormulaSettings::SetDefaults()
{
    CVrxTraceScope trace(kFileId, 19);
    // Bit 1 marks a working set, which starts empty; other sets get the standard types at the
    // stored level.
    if (m_kindWord & 2)
        RemoveAll();
    else
        LoadStandard(m_level);
}

void CRynFormulaSettings::LoadStandard(int level)
{
    CVrxTraceScope trace(kFileId, 20);
    // Cleared before the tables are checked, so without tables the set ends up empty rather than
    // keeping its old types.
    RemoveAll();
    if (!RynHaveStandardFormulaTables()) {
        AssertFail(1223);
        return;
    }
    bool chord = IsChordSet();
    int count = RynGetStandardFormulaCount(chord);
    for (int i = 0; i < count; ++i) {
        const RynStandardFormula* row = RynGetStandardFormula(chord, i);
        auto formula = std::make_unique<CRynFormula>();
        formula->Set(chord, row->present, row->required, row->alternate, row->name);
        // Levels up to 1 use the first active column and level 2 the second; from 3 up every
        // standard type is active. The argument decides here, and the stored level is left alone.
        bool active = level <= 1 ? row->activeLevel1 != 0 : level == 2 ? row->activeLevel2 != 0 : true;
        formula->SetActive(active);
        m_formulas.push_back(std::move(formula));
    }
}

void CRynFormulaSettings::CopyFrom(const CRynFormulaSettings& other, bool copyIdentity)
{
    CVrxTraceScope trace(kFileId, 21);
    // Without this, RemoveAll below would empty the source as well and the types would be lost.
    if (&other == this)
        return;
    // When the identity is not copied, this set keeps its own kind, so chord types must not enter
    // a scale set or the reverse.
    if (!copyIdentity && (other.m_kindWord & 1) != (m_kindWord & 1)) {
        AssertFail(286);
        return;
    }
    if (copyIdentity) {
        m_kindWord = other.m_kindWord;
        m_level = other.m_level;
        // The qualified name is needed: a plain CopyFrom with this argument would choose this same
        // overload again and recurse.
        CKepSettings::CopyFrom(other, true);
    }
    RemoveAll();
    for (const auto& formula : other.m_formulas)
        Add(*formula);
}

bool CRynFormulaSettings::IsEqual(const CRynFormulaSettings& other) const
{
    CVrxTraceScope trace(kFileId, 22);
    // The counts must agree before the loop, which indexes the other list by this one's positions.
    // Order matters too: the same types in a different order are not equal.
    if (m_kindWord != other.m_kindWord || m_level != other.m_level || GetCount() != other.GetCount())
        return false;
    for (size_t i = 0; i < m_formulas.size(); ++i)
        if (!m_formulas[i]->IsEqual(*other.m_formulas[i]))
            return false;
    return true;
}

// The pattern holds the type id in its upper 24 bits and the root in the low 4, with 0 for no
// root. A known chord type joins directly to its root, while a known scale type follows a space.
// With unknowns shown, a missing root or type becomes "?", so a rooted but unknown type reads as
// the root, a space and "?", and a known type without a root as "?", a space and its name. Without
// them, a rootless known type gives its name alone.
std::string CRynFormulaSettings::FormatChordSymbol(uint32_t pattern, uint16_t preference, bool showUnknown) const
{
    CVrxTraceScope trace(kFileId, 23);
    std::string text;
    // An empty pattern gives empty text even when unknowns are shown.
    if (pattern == 0)
        return text;
    const CRynFormula* formula = FindById(pattern & 0xFFFFFF00u);
    if (formula == nullptr && !showUnknown)
        return text;
    int root = int(pattern & 0xFu);
    // Root bits 13-15 name no note: no chord, or an unknown root when unknowns are shown.
    if (root > 12) {
        if (!showUnknown)
            return text;
        root = 0;
    }
    if (root != 0)
        text = GetNoteName(SpellNote(root, preference));
    else if (showUnknown)
        text = "?";
    std::string name = formula ? formula->GetName() : std::string("?");
    if (!IsChordSet() && root != 0 && formula != nullptr)
        return text + " " + name;
    if (showUnknown && !(IsChordSet() && root != 0 && formula != nullptr))
        return text + " " + name;
    return text + name;
}

// Unlike FormatChordSymbol, the caller supplies the root's spelling, and it must sound the same
// note as the pattern's root. A pattern without a root or a type quietly gives empty text; a
// mismatched root or an unknown id is reported first.
std::string CRynFormulaSettings::FormatScaleName(uint32_t pattern, uint16_t rootCode) const
{
    CVrxTraceScope trace(kFileId, 24);
    if ((pattern & 0xFu) == 0 || (pattern & 0xFFFFFF00u) == 0)
        return std::string();
    if (PlainNote(rootCode) != int(pattern & 0xFu)) {
        AssertFail(1009);
        return std::string();
    }
    const CRynFormula* formula = FindById(pattern & 0xFFFFFF00u);
    if (formula == nullptr) {
        AssertFail(1016);
        return std::string();
    }
    std::string text = GetNoteName(rootCode);
    // A chord set is accepted too, and its names follow the root without a space.
    if (!IsChordSet())
        text += ' ';
    return text + formula->GetName();
}
