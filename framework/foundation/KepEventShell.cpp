/*
 * Binds facades to event records through one process-wide hash table, so a facade object itself
 * stores no pointer. The getters look the facade's address up, take the attached record or else
 * the owned one, and fall back to zero, null or an empty string when nothing is bound. The setters
 * go to the owned record alone. Attaching, creating, adopting and releasing change the slot, and a
 * slot left with neither record is removed at once. Slot pointers are good only until the next
 * insertion or removal, because both can move entries.
 */
#include "framework/foundation/KepEventShell.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <vector>

namespace {
constexpr uint16_t kFileId = 1156;

// The binding tables: one open-addressing hash keyed by the facade's address, each slot
// holding the facade's attached and owned record. Lookups never allocate, and a binding
// allocates only when the table grows, so the facades' small getters and setters stay cheap.
class CBindingTable {
public:
    // A null shell marks a free place and ends a probe. At most one of attached and owned is set:
    // AttachKernel refuses while a record is owned, and CreateKernel and AdoptKernel drop the
    // attachment before they store an owned record.
    struct Slot {
        const CKepEventShell* shell = nullptr;
        CKepEventKernel* attached = nullptr;
        CKepEventKernel* owned = nullptr;
    };

    Slot* Find(const CKepEventShell* shell)
    {
        CVrxTraceScope trace(kFileId, 20);
        // Before the first binding the slot array is empty, and probing it would read out of
        // bounds.
        if (m_count == 0)
            return nullptr;
        // The loop has no bound of its own. It ends because FindOrAdd keeps at least half of the
        // slots free, so a null shell is always reached.
        for (size_t i = Home(shell);; i = (i + 1) & m_mask) {
            if (m_slots[i].shell == shell)
                return &m_slots[i];
            if (m_slots[i].shell == nullptr)
                return nullptr;
        }
    }

    Slot& FindOrAdd(const CKepEventShell* shell)
    {
        CVrxTraceScope trace(kFileId, 21);
        // Grows before the table would be more than half full: 32 slots take 16 bindings, and the
        // next call sees 17 * 2 = 34 > 32 and doubles to 64. The test comes before the lookup, so
        // even a call for a facade already present can move every slot.
        if ((m_count + 1) * 2 > m_slots.size())
            Grow();
        size_t i = Home(shell);
        while (m_slots[i].shell != nullptr && m_slots[i].shell != shell)
            i = (i + 1) & m_mask;
        if (m_slots[i].shell == nullptr) {
            m_slots[i].shell = shell;
            ++m_count;
        }
        return m_slots[i];
    }

    // Removes the slot once it binds nothing, closing the gap so probes stay unbroken.
    void Tidy(const CKepEventShell* shell)
    {
        CVrxTraceScope trace(kFileId, 22);
        Slot* slot = Find(shell);
        if (slot == nullptr || slot->attached != nullptr || slot->owned != nullptr)
            return;
        // An index is kept instead of the pointer because the hole moves along as entries are
        // shifted back.
        size_t hole = size_t(slot - m_slots.data());
        m_slots[hole] = Slot();
        --m_count;
        for (size_t i = (hole + 1) & m_mask; m_slots[i].shell != nullptr; i = (i + 1) & m_mask) {
            const size_t home = Home(m_slots[i].shell);
            // Move the entry back when its home does not lie cyclically in (hole, i].
            const bool reachable = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            // With the hole at 5, an entry at 7 whose home is 5 would be cut off by the empty slot
            // and moves to 5, while one whose home is 6 stays. Across the end of 32 slots, with
            // the hole at 30 and an entry at 1, a home of 31 stays and a home of 30 moves.
            if (!reachable) {
                m_slots[hole] = m_slots[i];
                m_slots[i] = Slot();
                hole = i;
            }
        }
    }

private:
    size_t Home(const CKepEventShell* shell) const
    {
        CVrxTraceScope trace(kFileId, 23);
        // Facades hold a virtual table pointer, so on a 64-bit platform their low three address
        // bits are zero and would tell no two apart. The multiplication spreads the rest upwards,
        // which is why the index is taken from the product's upper half.
        const uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(shell)) >> 3;
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }

    void Grow()
    {
        CVrxTraceScope trace(kFileId, 24);
        std::vector<Slot> old;
        old.swap(m_slots);
        // The size must stay a power of two, since m_mask is used in place of a modulo.
        m_slots.assign(old.empty() ? 32 : old.size() * 2, Slot());
        m_mask = m_slots.size() - 1;
        // FindOrAdd counts each entry again as it is put back. It cannot grow a second time here,
        // as the old entries fill at most a quarter of the doubled table.
        m_count = 0;
        for (const Slot& slot : old) {
            if (slot.shell != nullptr)
                FindOrAdd(slot.shell) = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
};

// Never destroyed, so facades in static storage can still unbind at exit.
CBindingTable& Bindings()
{
    CVrxTraceScope trace(kFileId, 25);
    static CBindingTable* table = new CBindingTable;
    return *table;
}
} // namespace

CKepEventShell::~CKepEventShell()
{
    CVrxTraceScope trace(kFileId, 1);
    // Needed even for a facade that only borrows: a later facade built at the same address would
    // otherwise find this one's binding.
    FreeKernel();
}

CKepEventKernel* CKepEventShell::GetKernel() const
{
    CVrxTraceScope trace(kFileId, 2);
    const CBindingTable::Slot* slot = Bindings().Find(this);
    if (slot == nullptr)
        return nullptr;
    return slot->attached != nullptr ? slot->attached : slot->owned;
}

CKepEventKernel* CKepEventShell::GetAttachedKernel() const
{
    CVrxTraceScope trace(kFileId, 3);
    const CBindingTable::Slot* slot = Bindings().Find(this);
    return slot != nullptr ? slot->attached : nullptr;
}

CKepEventKernel* CKepEventShell::GetOwnedKernel() const
{
    CVrxTraceScope trace(kFileId, 4);
    const CBindingTable::Slot* slot = Bindings().Find(this);
    return slot != nullptr ? slot->owned : nullptr;
}

uint32_t CKepEventShell::GetType() const
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr ? kernel->GetType() : 0u;
}

int CKepEventShell::GetDataSize() const
{
    CVrxTraceScope trace(kFileId, 6);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr ? kernel->GetDataSize() : 0;
}

const uint8_t* CKepEventShell::GetData() const
{
    CVrxTraceScope trace(kFileId, 7);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr ? kernel->GetData() : nullptr;
}

std::string CKepEventShell::GetDataString() const
{
    CVrxTraceScope trace(kFileId, 8);
    const CKepEventKernel* kernel = GetKernel();
    return kernel != nullptr ? kernel->GetDataString() : std::string();
}

bool CKepEventShell::TestFlags(uint16_t mask) const
{
    CVrxTraceScope trace(kFileId, 9);
    // The owned record is not consulted, so a flag set through SetFlags on an owned record is not
    // reported here.
    const CKepEventKernel* kernel = GetAttachedKernel();
    return kernel != nullptr && kernel->TestFlags(mask);
}

void CKepEventShell::SetFlags(uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 10);
    if (CKepEventKernel* kernel = GetOwnedKernel())
        kernel->SetFlags(mask, set);
}

void CKepEventShell::SetData(int length, const uint8_t* bytes)
{
    CVrxTraceScope trace(kFileId, 11);
    if (CKepEventKernel* kernel = GetOwnedKernel())
        kernel->SetData(length, bytes);
}

void CKepEventShell::ScaleInts(int32_t denominator, int32_t numerator, int32_t low, int32_t high)
{
    CVrxTraceScope trace(kFileId, 12);
    if (CKepEventKernel* kernel = GetOwnedKernel())
        kernel->ScaleInts(denominator, numerator, low, high);
}

void CKepEventShell::AttachKernel(CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 13);
    if (kernel == nullptr) {
        DetachKernel();
        return;
    }
    if (GetOwnedKernel() != nullptr) {
        AssertFail(129);
        return;
    }
    // Attaching over an earlier attachment just replaces the pointer; the earlier record is
    // borrowed and is not deleted.
    Bindings().FindOrAdd(this).attached = kernel;
}

CKepEventKernel* CKepEventShell::DetachKernel()
{
    CVrxTraceScope trace(kFileId, 14);
    CBindingTable& table = Bindings();
    CBindingTable::Slot* slot = table.Find(this);
    if (slot == nullptr || slot->attached == nullptr)
        return nullptr;
    // Read out before Tidy, which may clear the slot or fill it with another facade's entry.
    CKepEventKernel* kernel = slot->attached;
    slot->attached = nullptr;
    table.Tidy(this);
    return kernel;
}

CKepEventKernel* CKepEventShell::CreateKernel()
{
    CVrxTraceScope trace(kFileId, 15);
    // A facade that builds record after record owns one already: one lookup, no unbinding.
    if (CBindingTable::Slot* slot = Bindings().Find(this); slot != nullptr && slot->attached == nullptr
                                                              && slot->owned != nullptr) {
        slot->owned->Reset();
        return slot->owned;
    }
    // Reached when a record is attached or nothing is bound. The slot found above must not be used
    // from here on, as detaching may remove it.
    DetachKernel();
    if (CKepEventKernel* kernel = GetOwnedKernel()) {
        kernel->Reset();
        return kernel;
    }
    auto* kernel = new CKepEventKernel;
    Bindings().FindOrAdd(this).owned = kernel;
    return kernel;
}

CKepEventKernel* CKepEventShell::SetKernel(const CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepEventKernel* owned = CreateKernel();
    // A null source still yields an owned record, either new or just reset.
    if (kernel != nullptr)
        owned->Copy(*kernel);
    return owned;
}

CKepEventKernel* CKepEventShell::ReleaseKernel()
{
    CVrxTraceScope trace(kFileId, 17);
    CBindingTable& table = Bindings();
    CBindingTable::Slot* slot = table.Find(this);
    if (slot == nullptr || slot->owned == nullptr)
        return nullptr;
    CKepEventKernel* kernel = slot->owned;
    slot->owned = nullptr;
    table.Tidy(this);
    return kernel;
}

void CKepEventShell::FreeKernel()
{
    CVrxTraceScope trace(kFileId, 18);
    DetachKernel();
    // Only the owned record is deleted; the attached one was merely unbound. Without an owned
    // record this deletes null, which does nothing.
    delete ReleaseKernel();
}

void CKepEventShell::AdoptKernel(CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 19);
    // Adopting the record already owned must not delete it first.
    if (kernel != nullptr && kernel == GetOwnedKernel()) {
        DetachKernel();
        return;
    }
    FreeKernel();
    if (kernel != nullptr)
        Bindings().FindOrAdd(this).owned = kernel;
}
