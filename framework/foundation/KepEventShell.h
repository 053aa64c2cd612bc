#pragma once
#include "framework/foundation/KepEventKernel.h"

#include <cstdint>
#include <string>

// Base of the typed facades that give each event family's records their meaning.
// A facade has no fields: its binding to a record lives in a process-wide table keyed
// by the facade's address, either borrowed (attached: the record belongs to a list, a
// state or another owner) or owned (the facade deletes it). Facades are made on the stack
// and bound for one operation; copying a facade does not copy its binding.
//
// Getters read the bound record (attached first, else owned); the setters here change
// the owned record only, so a facade attached to a list's record reads it but writes
// through its subclass's own setters.
class CKepEventShell {
public:
    CKepEventShell() = default;
    CKepEventShell(const CKepEventShell&) {}
    CKepEventShell& operator=(const CKepEventShell&) { return *this; }
    virtual ~CKepEventShell();

    // True when the bound record is of a kind of this facade's family.
    virtual bool IsValid() const = 0;
    // The display text of a kind; 0 means the bound record's kind.
    virtual std::string GetName(uint32_t type = 0) const = 0;

    // The attached record if there is one, else the owned record, else null.
    CKepEventKernel* GetKernel() const;
    CKepEventKernel* GetAttachedKernel() const;
    CKepEventKernel* GetOwnedKernel() const;

    uint32_t GetType() const;
    int GetDataSize() const;
    const uint8_t* GetData() const;
    std::string GetDataString() const;
    // Through the attached record only: false without one.
    bool TestFlags(uint16_t mask) const;
    // On the owned record only: nothing happens without one.
    void SetFlags(uint16_t mask, bool set);
    void SetData(int length, const uint8_t* bytes);
    void ScaleInts(int32_t denominator, int32_t numerator, int32_t low, int32_t high);

    // Borrows a record (null removes the attachment). A facade that owns a record
    // must not attach one: an internal fault, and the attachment is refused.
    void AttachKernel(CKepEventKernel* kernel);
    CKepEventKernel* DetachKernel();
    // Drops any attachment; resets the owned record, creating it on first use.
    CKepEventKernel* CreateKernel();
    // CreateKernel, then a copy of the given record (flags included).
    CKepEventKernel* SetKernel(const CKepEventKernel* kernel);
    // Gives up the owned record without deleting it; the caller owns it from now on.
    CKepEventKernel* ReleaseKernel();
    // Drops any attachment and deletes the owned record.
    void FreeKernel();
    // FreeKernel, then owns the given record (null leaves the facade unbound).
    void AdoptKernel(CKepEventKernel* kernel);
};
