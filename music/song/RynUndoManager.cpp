/*
 * Keeps the edit history as two stacks whose back element is the top, plus one open transaction in
 * m_open that receives saved state. An edit calls BeginTransaction, then the Record methods, then
 * EndTransaction, which discards, merges or stacks the result. Undo and redo call StartUndoRedo,
 * apply the transaction it returns while the same Record methods save the reverse, then call
 * FinishUndoRedo to put that reverse on the opposite stack. Because both paths share m_open, one
 * cannot start while the other is under way.
 */
#include "music/song/RynUndoManager.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

#include <array>

namespace {
constexpr uint16_t kFileId = 2154;

// The action names, items of one string in code order from 101, and the menu texts.
constexpr uint32_t kActionNames = 10457;
constexpr uint32_t kUndoMenuFormat = 10455;
constexpr uint32_t kRedoMenuFormat = 10456;

// The default expander: turns each "#Bar#" marker in an action name into the plain word.
std::string ExpandBarTerm(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 22);
    std::string out = text;
    // The search resumes at + 3, just past the inserted "Bar", so replaced text is not scanned
    // again.
    for (size_t at = out.find("#Bar#"); at != std::string::npos; at = out.find("#Bar#", at + 3))
        out.replace(at, 5, "Bar");
    return out;
}

// Shared by all managers. It is never null, because the setter falls back to ExpandBarTerm, so it
// can be called unchecked.
RynUndoPlaceholderExpander g_expander = ExpandBarTerm;

// Returns whether there is a transaction to act on. The text is optional: pass null to ask only
// that question. Without a top transaction the format is still written, with its "%s" removed.
bool MenuText(const CRynUndoTransact* top, uint32_t format, std::string* text)
{
    CVrxTraceScope trace(kFileId, 23);
    if (text != nullptr) {
        const std::string name = top ? RynUndoActionName(top->GetCode()) : std::string();
        std::string result = KepLoadString(format);
        // The blank is inserted together with the name, so a format "X%s" gives "X Name" with a
        // name and "X" without one, with no trailing blank.
        if (const size_t at = result.find("%s"); at != std::string::npos)
            result.replace(at, 2, name.empty() ? std::string() : " " + name);
        *text = result;
    }
    return top != nullptr;
}
} // namespace

// Codes 101 to 146 map to fields 0 to 45 of one resource string; code 106, for example, reads
// field 5 and then goes through the expander.
std::string RynUndoActionName(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 1);
    if (code < 101 || code > 146)
        return {};
    const std::string name = VrxListField(KepLoadString(kActionNames), code - 101);
    return (code == 106 || code == 107) ? g_expander(name) : name;
}

// Passing null restores the default expander.
void RynSetUndoPlaceholderExpander(RynUndoPlaceholderExpander expander)
{
    CVrxTraceScope trace(kFileId, 24);
    g_expander = expander ? expander : ExpandBarTerm;
}

CRynUndoManager::CRynUndoManager() = default;

CRynUndoManager::~CRynUndoManager()
{
    CVrxTraceScope trace(kFileId, 25);
    Clear();
}

// Transactions do not nest: a second call while one is open asserts and leaves the first one, with
// its starting selection, untouched.
void CRynUndoManager::BeginTransaction(uint16_t code, uint16_t zoneId, const RynCell& cell,
                                       const RynCellRange& range, const std::vector<int32_t>* events)
{
    CVrxTraceScope trace(kFileId, 2);
    if (m_open) {
        AssertFail(429);
        return;
    }
    m_open = std::make_unique<CRynUndoTransact>(code);
    m_open->SetSelection(false, zoneId, cell, range, events);
}

// Closes an ordinary edit only. A transaction opened by StartUndoRedo is refused here and stays
// open, since FinishUndoRedo has to file it on the other stack.
void CRynUndoManager::EndTransaction(uint16_t zoneId, const RynCell& cell, const RynCellRange& range,
                                     const std::vector<int32_t>* events)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!m_open) {
        AssertFail(443);
        return;
    }
    if (m_undoing || m_redoing) {
        AssertFail(444);
        return;
    }
    // Taking the transaction out of m_open stops recording on every path below, including the
    // early returns that discard it.
    std::unique_ptr<CRynUndoTransact> transact = std::move(m_open);
    transact->SetSelection(true, zoneId, cell, range, events);
    // An edit that filed nothing changed nothing, so what was undone can still be redone.
    if (transact->GetItemCount() == 0)
        return;
    // A merged edit still changed the song after the undone ones: redoing them would overwrite it.
    m_redo.clear();
    // The top transaction already holds the older state, so this one is simply dropped. If the top
    // saved 10 and this one saved 20, a single undo goes back to 10. The test runs before Compact,
    // so it counts the items as they were recorded.
    if (transact->IsMergeable() && !m_undo.empty() && transact->CanMergeInto(*m_undo.back()))
        return;
    transact->Compact();
    // The redo stack is empty by now, so the undo stack alone is measured. At the default limit of
    // 20, a full stack loses its oldest entry and is back at 20 after the push.
    if (int32_t(m_undo.size()) >= m_limit && !m_undo.empty())
        RemoveBottom(m_undo, 605);
    m_undo.push_back(std::move(transact));
}

// Appends a blank item to the open transaction and returns it for the caller to fill, or null when
// nothing is being recorded. The transaction owns the item; the pointer is meant for immediate
// use, as Compact may later destroy it.
CRynUndoItem* CRynUndoManager::NewItem()
{
    CVrxTraceScope trace(kFileId, 26);
    if (!m_open)
        return nullptr;
    auto item = std::make_unique<CRynUndoItem>();
    // The raw pointer must be read before the move, which empties item.
    CRynUndoItem* raw = item.get();
    m_open->AddItem(std::move(item));
    return raw;
}

// The Record methods from here to RecordFormulas share one pattern: NewItem places the item and
// its setter fills it. A null item means no transaction is open, so editing code can call them
// without testing IsRecording first.
void CRynUndoManager::RecordPartValue(uint16_t partId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 4);
    if (CRynUndoItem* item = NewItem())
        item->SetPartValue(partId, value);
}

void CRynUndoManager::RecordMasterValue(int32_t masterId, int32_t value)
{
    CVrxTraceScope trace(kFileId, 5);
    if (CRynUndoItem* item = NewItem())
        item->SetMasterValue(masterId, value);
}

void CRynUndoManager::RecordMetronome(int32_t value)
{
    CVrxTraceScope trace(kFileId, 6);
    if (CRynUndoItem* item = NewItem())
        item->SetMetronome(value);
}

void CRynUndoManager::RecordSegment(uint16_t sectionId, uint16_t trackId, int32_t index, const CRynSegment* segment)
{
    CVrxTraceScope trace(kFileId, 7);
    if (CRynUndoItem* item = NewItem())
        item->SetSegment(sectionId, trackId, index, segment);
}

void CRynUndoManager::RecordTrackArray(uint16_t sectionId, uint16_t trackId, const CRynSegmentArray* array)
{
    CVrxTraceScope trace(kFileId, 19);
    if (CRynUndoItem* item = NewItem())
        item->SetTrackArray(sectionId, trackId, array);
}

void CRynUndoManager::RecordPart(uint16_t partId, const RynPartRecord* record)
{
    CVrxTraceScope trace(kFileId, 8);
    if (CRynUndoItem* item = NewItem())
        item->SetPart(partId, record);
}

void CRynUndoManager::RecordSongSettings(const CKepSettings* settings)
{
    CVrxTraceScope trace(kFileId, 16);
    if (CRynUndoItem* item = NewItem())
        item->SetSettings(CRynUndoItem::kSongSettings, settings);
}

void CRynUndoManager::RecordCredits(const CKepSettings* credits)
{
    CVrxTraceScope trace(kFileId, 17);
    if (CRynUndoItem* item = NewItem())
        item->SetSettings(CRynUndoItem::kCredits, credits);
}

void CRynUndoManager::RecordStaffSettings(const CKepSettings* settings)
{
    CVrxTraceScope trace(kFileId, 18);
    if (CRynUndoItem* item = NewItem())
        item->SetSettings(CRynUndoItem::kStaffSettings, settings);
}

// The two type sets are stored under separate kinds, so the flag decides which one the copy will
// later be read back as.
void CRynUndoManager::RecordFormulas(bool chords, const CKepSettings* formulas)
{
    CVrxTraceScope trace(kFileId, 20);
    if (CRynUndoItem* item = NewItem())
        item->SetSettings(chords ? CRynUndoItem::kChordFormulas : CRynUndoItem::kScaleFormulas, formulas);
}

// Takes ownership in every case: with no transaction open, the item is destroyed on return. A null
// item asserts even then.
void CRynUndoManager::RecordItem(std::unique_ptr<CRynUndoItem> item)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!item) {
        AssertFail(558);
        return;
    }
    if (m_open)
        m_open->AddItem(std::move(item));
}

// Opens the reverse transaction and returns the one to apply, or null after an assertion if a
// transaction is open or the stack is empty. The returned transaction stays on its stack, so the
// pointer holds until FinishUndoRedo pops it.
const CRynUndoTransact* CRynUndoManager::StartUndoRedo(bool undo)
{
    CVrxTraceScope trace(kFileId, 10);
    Stack& stack = undo ? m_undo : m_redo;
    if (m_open || stack.empty()) {
        AssertFail(492);
        return nullptr;
    }
    const CRynUndoTransact& applied = *stack.back();
    m_open = std::make_unique<CRynUndoTransact>(applied.GetCode());
    // The sides are swapped: the state after the applied edit is the state before its reversal.
    // Applying the reverse later therefore leads back to the right selection.
    m_open->SetSelection(false, applied.GetZoneId(true), applied.GetCell(true), applied.GetRange(true),
                         applied.GetEvents(true));
    m_open->SetSelection(true, applied.GetZoneId(false), applied.GetCell(false), applied.GetRange(false),
                         applied.GetEvents(false));
    // These flags make EndTransaction refuse the transaction and tell FinishUndoRedo which way to
    // move it.
    m_undoing = undo;
    m_redoing = !undo;
    return &applied;
}

// Replaces the applied transaction with its reverse on the opposite stack. The pointer from
// StartUndoRedo dangles afterwards.
void CRynUndoManager::FinishUndoRedo()
{
    CVrxTraceScope trace(kFileId, 11);
    if (!m_open) {
        AssertFail(526);
        return;
    }
    if (!m_undoing && !m_redoing) {
        AssertFail(527);
        return;
    }
    Stack& from = m_undoing ? m_undo : m_redo;
    Stack& to = m_undoing ? m_redo : m_undo;
    m_open->Compact();
    if (from.empty())
        AssertFail(627);
    else
        from.pop_back();
    // No limit check is needed: one transaction has left and one arrives, so the total of both
    // stacks stays the same.
    to.push_back(std::move(m_open));
    m_undoing = false;
    m_redoing = false;
}

bool CRynUndoManager::GetUndoMenuText(std::string* text) const
{
    CVrxTraceScope trace(kFileId, 12);
    return MenuText(GetTop(true), kUndoMenuFormat, text);
}

bool CRynUndoManager::GetRedoMenuText(std::string* text) const
{
    CVrxTraceScope trace(kFileId, 13);
    return MenuText(GetTop(false), kRedoMenuFormat, text);
}

// The limit counts both stacks together, and undo entries go first, oldest first. With 6 undo and
// 4 redo entries, a limit of 3 empties the undo stack and then removes one redo entry, the one
// that would have been reached last.
void CRynUndoManager::SetLimit(int32_t limit)
{
    CVrxTraceScope trace(kFileId, 14);
    if (limit < 1) {
        AssertFail(227);
        return;
    }
    m_limit = limit;
    while (!m_undo.empty() && int32_t(m_undo.size() + m_redo.size()) > m_limit)
        RemoveBottom(m_undo, 605);
    while (!m_redo.empty() && int32_t(m_undo.size() + m_redo.size()) > m_limit)
        RemoveBottom(m_redo, 627);
}

// The check number only tells the assertion which caller found the stack empty.
void CRynUndoManager::RemoveBottom(Stack& stack, uint16_t check)
{
    CVrxTraceScope trace(kFileId, 21);
    if (stack.empty()) {
        AssertFail(check);
        return;
    }
    stack.erase(stack.begin());
}

// Also abandons an open transaction, so pointers from StartUndoRedo, GetTop or NewItem are invalid
// afterwards. The limit is kept.
void CRynUndoManager::Clear()
{
    CVrxTraceScope trace(kFileId, 15);
    m_open.reset();
    m_undoing = false;
    m_redoing = false;
    m_undo.clear();
    m_redo.clear();
}

int CRynUndoManager::GetCount(bool undo) const
{
    CVrxTraceScope trace(kFileId, 27);
    return int(undo ? m_undo.size() : m_redo.size());
}

// The stack keeps ownership. During an undo or redo this is still the transaction being applied,
// since it is popped only at the end.
const CRynUndoTransact* CRynUndoManager::GetTop(bool undo) const
{
    CVrxTraceScope trace(kFileId, 28);
    const Stack& stack = undo ? m_undo : m_redo;
    return stack.empty() ? nullptr : stack.back().get();
}
