// The stored form of chord and scale type sets and the rules that check, reset, merge and
// rebuild them for songs.
#include "music/theory/RynFormulaSettings.h"

#include "common/VrxTraceScope.h"
#include "music/basics/RynLoadProblem.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2117;

constexpr uint32_t kRenamedString = 10247;
constexpr uint32_t kNameInUseString = 10248;
constexpr uint32_t kDegreesInUseString = 10249;

// Replaces each %s in the loaded string. The search resumes behind the inserted word, so a word
// that held %s itself could not loop forever.
std::string FillTypeWord(uint32_t stringId, const std::string& word)
{
    CVrxTraceScope trace(kFileId, 13);
    std::string text = KepLoadString(stringId);
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + word.size()))
        text.replace(at, 2, word);
    return text;
}

std::unique_ptr<CRynFormula> CopyOf(const CRynFormula& formula, bool activate)
{
    CVrxTraceScope trace(kFileId, 14);
    auto copy = std::make_unique<CRynFormula>();
    copy->Copy(formula);
    if (activate)
        copy->SetActive(true);
    return copy;
}
} // namespace

// Numbers count from 1: the first formula is stored as Formula1 in the plain form, as Fml1 in
// another. Writer and reader share these keys.
std::string RynFormulaKeyName(long number, int form)
{
    CVrxTraceScope trace(kFileId, 1);
    return (form == CRynFormula::kPlainForm ? "Formula" : "Fml") + std::to_string(number);
}

void CRynFormulaSettings::CopyFrom(const CKepSettings& other, bool copyIdentity)
{
    CVrxTraceScope trace(kFileId, 2);
    const auto* set = dynamic_cast<const CRynFormulaSettings*>(&other);
    if (set == nullptr) {
        AssertFail(285);
        return;
    }
    CopyFrom(*set, copyIdentity);
}

bool CRynFormulaSettings::IsEqual(const CKepSettings& other) const
{
    CVrxTraceScope trace(kFileId, 16);
    const auto* set = dynamic_cast<const CRynFormulaSettings*>(&other);
    if (set == nullptr) {
        AssertFail(316);
        return false;
    }
    return IsEqual(*set);
}

// Compares bit 0 of the kind words and ignores the rest. A null set counts as another kind, so
// this doubles as a null test.
bool CRynFormulaSettings::SameKind(const CRynFormulaSettings* other) const
{
    CVrxTraceScope trace(kFileId, 15);
    return other != nullptr && (other->m_kindWord & 1) == (m_kindWord & 1);
}

// Keys run from 1 without a gap, in the order of the set, because ReadFromMap stops at the first
// number it finds missing or empty.
void CRynFormulaSettings::WriteToMap(KepStringMap& map, int form) const
{
    CVrxTraceScope trace(kFileId, 3);
    map.clear();
    std::string text;
    for (size_t i = 0; i < m_formulas.size(); ++i) {
        m_formulas[i]->WriteText(text, form);
        map[RynFormulaKeyName(long(i + 1), form)] = text;
    }
}

// Returns the first name no formula here bears: with 1 and 2 taken, the result carries 3. After
// 999 tries it asserts and returns an empty name.
std::string CRynFormulaSettings::UnusedRenamedName() const
{
    CVrxTraceScope trace(kFileId, 12);
    const std::string format = KepLoadString(kRenamedString);
    const size_t number = format.find("%ld");
    for (long n = 1; n <= 999; ++n) {
        std::string name = format;
        if (number != std::string::npos)
            name.replace(number, 3, std::to_string(n));
        if (FindIndexByName(name) == KEP_NONE)
            return name;
    }
    AssertFail(260);
    return {};
}

// Empties the set, then adds the stored formulas in number order. Bad text or a duplicate ends the
// reading at once, with the formulas before it already added.
bool CRynFormulaSettings::ReadFromMap(const KepStringMap& map, int form)
{
    CVrxTraceScope trace(kFileId, 4);
    RemoveAll();
    const bool chord = IsChordSet();
    for (long n = 1;; ++n) {
        const auto found = map.find(RynFormulaKeyName(n, form));
        if (found == map.end() || found->second.empty())
            break;
        CRynFormula formula;
        std::string message;
        bool nameProblem = false;
        if (!formula.ReadText(found->second, chord, form) || !formula.Validate(message, nameProblem))
            return RynRecordLoadProblem(701, 0xFFFF, 0xFFFF, chord ? 1 : 0);
        if (FindIndexById(formula.GetPresentMask()) != KEP_NONE || FindIndexByName(formula.GetName()) != KEP_NONE)
            return RynRecordLoadProblem(702, 0xFFFF, 0xFFFF, chord ? 1 : 0);
        Add(formula);
    }
    // With bit 1 of the kind word clear, standard formulas whose degrees the stored text lacks are
    // appended, so a set saved with fewer types still gains them.
    if ((m_kindWord & 2) == 0) {
        CRynFormulaSettings standard;
        standard.m_kindWord = uint16_t(m_kindWord & 1);
        standard.LoadStandard(m_level);
        for (const auto& formula : standard.m_formulas) {
            if (FindIndexById(formula->GetPresentMask()) != KEP_NONE)
                continue;
            auto copy = CopyOf(*formula, false);
            // The newcomer gives way to the formula holding the name. It joins the set before the
            // next round, so a later rename sees its number as taken.
            if (FindIndexByName(copy->GetName()) != KEP_NONE)
                copy->SetName(UnusedRenamedName());
            m_formulas.push_back(std::move(copy));
        }
    }
    return true;
}

// Checks a new formula (oldId 0) or an edited one, whose id before the edit is oldId. The name is
// tested first, so a double clash is reported as a name problem. An oldId not in the set returns
// false with an empty message.
bool CRynFormulaSettings::ValidateUnique(const CRynFormula& formula, uint32_t oldId, std::string& message,
                                         bool& nameProblem) const
{
    CVrxTraceScope trace(kFileId, 5);
    message.clear();
    nameProblem = false;
    const int32_t oldIndex = oldId != 0 ? FindIndexById(oldId) : KEP_NONE;
    if (oldId != 0 && oldIndex == KEP_NONE) {
        AssertFail(695);
        return false;
    }
    const std::string word = RynGetFormulaTypeWord(IsChordSet(), false);
    // An edited formula may keep its own name, which the lookup by name would otherwise report as
    // taken.
    const bool nameKept = oldIndex != KEP_NONE && m_formulas[size_t(oldIndex)]->GetName() == formula.GetName();
    if (nameKept || FindIndexByName(formula.GetName()) == KEP_NONE) {
        // Unchanged degrees would find the formula itself and are let through; changed ones must
        // not land on the id of another formula.
        if (formula.GetPresentMask() != oldId && FindIndexById(formula.GetPresentMask()) != KEP_NONE) {
            message = FillTypeWord(kDegreesInUseString, word);
            return false;
        }
        return true;
    }
    message = FillTypeWord(kNameInUseString, word);
    nameProblem = true;
    return false;
}

// Overwrites formulas in place by id, so the order of this set stays and formulas known just to
// the other set are ignored.
void CRynFormulaSettings::UpdateExisting(const CRynFormulaSettings& other, bool activate)
{
    CVrxTraceScope trace(kFileId, 6);
    for (const auto& formula : other.m_formulas) {
        const int32_t index = FindIndexById(formula->GetPresentMask());
        if (index == KEP_NONE)
            continue;
        m_formulas[size_t(index)]->Copy(*formula);
        if (activate)
            m_formulas[size_t(index)]->SetActive(true);
    }
}

// Appends active copies of the source formulas whose id is neither here nor in exclude. A null
// exclude holds nothing back, a null source ends in the assertion. An id repeated in source is
// added once, as the lookup sees the growing set.
void CRynFormulaSettings::AddMissing(const CRynFormulaSettings* source, const CRynFormulaSettings* exclude)
{
    CVrxTraceScope trace(kFileId, 7);
    if (exclude != nullptr && !SameKind(exclude)) {
        AssertFail(1180);
        return;
    }
    if (!SameKind(source)) {
        AssertFail(1181);
        return;
    }
    for (const auto& formula : source->m_formulas) {
        const uint32_t id = formula->GetPresentMask();
        if (FindIndexById(id) == KEP_NONE && (exclude == nullptr || exclude->FindIndexById(id) == KEP_NONE))
            m_formulas.push_back(CopyOf(*formula, true));
    }
}

// Custom means that no standard formula has the same degrees, so a renamed standard type stays.
// Returns whether the set shrank.
bool CRynFormulaSettings::RemoveCustom()
{
    CVrxTraceScope trace(kFileId, 8);
    const bool chord = IsChordSet();
    const size_t before = m_formulas.size();
    std::erase_if(m_formulas, [chord](const std::unique_ptr<CRynFormula>& formula) {
        return RynFindStandardFormula(chord, formula->GetPresentMask()) == nullptr;
    });
    return m_formulas.size() != before;
}

// Removal comes first, then the order, then the attributes. Formulas without a standard
// counterpart keep their attributes, and kRequiredDegrees is refused for scales before anything
// changes.
void CRynFormulaSettings::ResetFromStandard(int level, uint16_t flags)
{
    CVrxTraceScope trace(kFileId, 9);
    const bool chord = IsChordSet();
    if ((flags & kRequiredDegrees) != 0 && !chord) {
        AssertFail(789);
        return;
    }
    CRynFormulaSettings standard;
    standard.m_kindWord = uint16_t(m_kindWord & 1);
    standard.LoadStandard(level);
    if (flags & kRemoveCustom)
        RemoveCustom();
    if (flags & kStandardOrder) {
        // Going backward and moving each match to the front leaves the standard ones in order
        // ahead of the custom ones. Standard A B C and a set X C A give C X A, then A C X.
        for (size_t s = standard.m_formulas.size(); s-- > 0;) {
            const int32_t index = FindIndexById(standard.m_formulas[s]->GetPresentMask());
            if (index != KEP_NONE)
                Move(index, 0);
        }
    }
    if ((flags & (kNames | kRequiredDegrees | kAlternateNames | kActiveFlags)) == 0)
        return;
    for (auto& formula : m_formulas) {
        const CRynFormula* model = standard.FindById(formula->GetPresentMask());
        if (model == nullptr)
            continue;
        // Read before Set, so that the formula's own state can be put back afterwards.
        const bool active = formula->IsActive();
        formula->Set(chord, formula->GetPresentMask(),
                     (flags & kRequiredDegrees) ? model->GetRequiredMask() : formula->GetRequiredMask(),
                     (flags & kAlternateNames) ? model->GetAlternateMask() : formula->GetAlternateMask(),
                     (flags & kNames) ? model->GetName() : formula->GetName());
        formula->SetActive((flags & kActiveFlags) ? model->IsActive() : active);
    }
}

// Takes the order from base and the content from this set, then appends what extra adds. With X C
// here and a base of active A, inactive B and C, the result is A C X. A mismatch in kind is caught
// before anything moves.
void CRynFormulaSettings::Merge(const CRynFormulaSettings* extra, const CRynFormulaSettings* base)
{
    CVrxTraceScope trace(kFileId, 10);
    if (base != nullptr && !SameKind(base)) {
        AssertFail(1117);
        return;
    }
    if (extra != nullptr && !SameKind(extra)) {
        AssertFail(1118);
        return;
    }
    if (base != nullptr) {
        std::vector<std::unique_ptr<CRynFormula>> aside = std::move(m_formulas);
        m_formulas.clear();
        for (const auto& formula : base->m_formulas) {
            // Entries already placed were moved out and are null, hence the test before the mask.
            const auto own = std::find_if(aside.begin(), aside.end(), [&](const auto& entry) {
                return entry && entry->GetPresentMask() == formula->GetPresentMask();
            });
            if (own != aside.end())
                m_formulas.push_back(std::move(*own));
            else if (formula->IsActive())
                m_formulas.push_back(CopyOf(*formula, false));
        }
        for (auto& entry : aside) {
            if (entry)
                m_formulas.push_back(std::move(entry));
        }
    }
    if (extra != nullptr) {
        for (const auto& formula : extra->m_formulas) {
            if (FindIndexById(formula->GetPresentMask()) == KEP_NONE)
                m_formulas.push_back(CopyOf(*formula, false));
        }
    }
}

// Leaves one active formula per entry of usedIds, in that order, so the list should hold no
// repeats. The song's own version is preferred to the application's. On false, neither set has
// changed.
bool CRynFormulaSettings::RebuildForSong(const std::vector<uint32_t>& usedIds, const CRynFormulaSettings& application,
                                         CRynFormulaSettings& extra)
{
    CVrxTraceScope trace(kFileId, 11);
    // Built apart and taken only when every used id resolves, so a song whose symbols name an
    // unknown type keeps every type it had.
    std::vector<std::unique_ptr<CRynFormula>> rebuilt;
    for (const uint32_t id : usedIds) {
        const CRynFormula* source = FindById(id);
        if (source == nullptr)
            source = application.FindById(id);
        if (source == nullptr)
            return false;
        rebuilt.push_back(CopyOf(*source, true));
    }
    std::vector<std::unique_ptr<CRynFormula>> extras;
    // Unused formulas the application lacks go to extra, or they would be lost; unused ones it
    // knows are dropped. This must run before m_formulas is replaced.
    for (const auto& formula : m_formulas) {
        const uint32_t id = formula->GetPresentMask();
        if (std::find(usedIds.begin(), usedIds.end(), id) == usedIds.end() && application.FindById(id) == nullptr)
            extras.push_back(CopyOf(*formula, true));
    }
    m_formulas = std::move(rebuilt);
    extra.m_formulas = std::move(extras);
    return true;
}
