/*
 * Exercises a facade that works on an event record it either borrows or owns. AttachKernel borrows
 * a record that the caller keeps alive, while CreateKernel, SetKernel and AdoptKernel make the
 * facade the owner, and GetKernel returns whichever record is bound. DetachKernel hands back a
 * borrowed record, ReleaseKernel passes an owned one to the caller, and FreeKernel ends either
 * binding. The binding belongs to one facade object: it is not copied with it and must end when
 * the object is destroyed.
 */
#include "framework/foundation/KepEventShell.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kTestKind = 0x70810001; // family 0x70, data, one small value

class CTestEvent : public CKepEventShell {
public:
    // An unbound facade has type 0 and so family 0, which makes it invalid.
    bool IsValid() const override { return KepEventFamily(GetType()) == 0x70; }
    // A nonzero argument decides the name; zero falls back to the type of the bound record, and
    // with neither the name is empty.
    std::string GetName(uint32_t type) const override { return (type != 0 ? type : GetType()) ? "Test" : ""; }
};

TEST(KepEventShellTest, AFreshFacadeIsUnboundAndAnswersNothing)
{
    CTestEvent event;
    EXPECT_EQ(event.GetKernel(), nullptr);
    EXPECT_EQ(event.GetType(), 0u);
    EXPECT_EQ(event.GetDataSize(), 0);
    EXPECT_EQ(event.GetData(), nullptr);
    EXPECT_EQ(event.GetDataString(), "");
    // Without a record even the empty mask tests false.
    EXPECT_FALSE(event.TestFlags(0));
    EXPECT_EQ(event.DetachKernel(), nullptr);
    EXPECT_EQ(event.ReleaseKernel(), nullptr);
    // Setting flags on an unbound facade must not create a record, and freeing nothing must do no
    // harm; the null kernel below covers both.
    event.SetFlags(1, true);
    event.FreeKernel();
    EXPECT_EQ(event.GetKernel(), nullptr);
}

TEST(KepEventShellTest, AttachedFacadeReadsFlagsOwnedFacadeWritesThem)
{
    CKepEventKernel record;
    record.SetType(kTestKind);
    record.SetFlags(0x4000, true);

    CTestEvent attached;
    attached.AttachKernel(&record);
    EXPECT_EQ(attached.GetKernel(), &record);
    EXPECT_EQ(attached.GetAttachedKernel(), &record);
    EXPECT_EQ(attached.GetOwnedKernel(), nullptr);
    EXPECT_TRUE(attached.TestFlags(0x4000));
    // SetFlags writes only to an owned record, so the borrowed one stays at 0x4000 and does not
    // become 0x4100.
    attached.SetFlags(0x0100, true);
    EXPECT_EQ(record.GetFlags(), 0x4000);

    CTestEvent owner;
    // SetKernel gives the facade its own copy, flags included, so later changes through the owner
    // do not reach the original record.
    CKepEventKernel* owned = owner.SetKernel(&record);
    EXPECT_EQ(owner.GetOwnedKernel(), owned);
    EXPECT_EQ(owned->GetFlags(), 0x4000);
    // TestFlags looks only at an attached record: it is false here although the owned record does
    // have 0x4000 set.
    EXPECT_FALSE(owner.TestFlags(0x4000));
    owner.SetFlags(0x0100, true);
    EXPECT_EQ(owned->GetFlags(), 0x4100);
    const uint8_t bytes[] = { 0x41, 0x42 };
    owner.SetData(2, bytes);
    EXPECT_EQ(owner.GetDataString(), "AB");
    EXPECT_EQ(attached.GetDataString(), "");
    EXPECT_EQ(attached.DetachKernel(), &record);
    EXPECT_EQ(attached.GetKernel(), nullptr);
}

// A second call keeps the address but wipes kind and flags, so pointers from the first call stay
// usable while their contents are lost.
TEST(KepEventShellTest, CreateKernelTwiceResetsTheSameRecord)
{
    CTestEvent event;
    CKepEventKernel* first = event.CreateKernel();
    first->SetType(kTestKind);
    first->SetFlags(0x8000, true);
    CKepEventKernel* second = event.CreateKernel();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->IsNull());
    EXPECT_EQ(second->GetFlags(), 0);
}

TEST(KepEventShellTest, CreateKernelDropsTheAttachment)
{
    CKepEventKernel record;
    record.SetType(kTestKind);
    CTestEvent event;
    event.AttachKernel(&record);
    CKepEventKernel* owned = event.CreateKernel();
    EXPECT_NE(owned, &record);
    EXPECT_EQ(event.GetAttachedKernel(), nullptr);
    EXPECT_EQ(event.GetKernel(), owned);
    // Dropping the attachment must leave the borrowed record as it was, neither reset nor freed.
    EXPECT_EQ(record.GetType(), kTestKind);
}

TEST(KepEventShellTest, AttachingWhileOwningIsRefusedAsAFault)
{
    AssertCapture capture;
    CKepEventKernel record;
    CTestEvent event;
    CKepEventKernel* owned = event.CreateKernel();
    event.AttachKernel(&record);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Faults()[0].rfind("A129@1156", 0), 0u);
    // The refused call changes nothing: the owned record stays bound, and the other one is not
    // attached beside it.
    EXPECT_EQ(event.GetAttachedKernel(), nullptr);
    EXPECT_EQ(event.GetKernel(), owned);
}

TEST(KepEventShellTest, ReleasedRecordOutlivesTheFacade)
{
    // Declared outside the block so that the record is read after the facade has been destroyed.
    std::unique_ptr<CKepEventKernel> released;
    {
        CTestEvent event;
        event.CreateKernel()->SetType(kTestKind);
        released.reset(event.ReleaseKernel());
        EXPECT_EQ(event.GetKernel(), nullptr);
    }
    ASSERT_NE(released, nullptr);
    EXPECT_EQ(released->GetType(), kTestKind);
}

TEST(KepEventShellTest, AdoptKernelTakesOwnershipAndFreesThePrevious)
{
    CTestEvent event;
    event.CreateKernel();
    // It has to come from new, because the facade frees an adopted record itself.
    auto* adopted = new CKepEventKernel;
    adopted->SetType(kTestKind);
    event.AdoptKernel(adopted); // the sanitizer build proves the first record is freed
    EXPECT_EQ(event.GetOwnedKernel(), adopted);
    event.AdoptKernel(adopted); // adopting the owned record again keeps it alive
    EXPECT_EQ(event.GetType(), kTestKind);
    event.AdoptKernel(nullptr);
    EXPECT_EQ(event.GetKernel(), nullptr);
}

TEST(KepEventShellTest, TwoFacadesAttachedToOneRecordSeeEachOthersChanges)
{
    CKepEventKernel record;
    record.SetType(kTestKind);
    CTestEvent first;
    CTestEvent second;
    first.AttachKernel(&record);
    second.AttachKernel(&record);
    // Writing through GetKernel goes straight to the shared record, unlike SetFlags, which an
    // attached facade ignores.
    first.GetKernel()->SetByte(0, 42);
    EXPECT_EQ(second.GetKernel()->GetByte(0), 42);
    EXPECT_TRUE(second.IsValid());
}

// Both copy construction and assignment leave the new facade unbound, so an owned record keeps a
// single owner and is not freed twice.
TEST(KepEventShellTest, CopyingAFacadeDoesNotCopyItsBinding)
{
    CTestEvent event;
    event.CreateKernel()->SetType(kTestKind);
    CTestEvent copy(event);
    EXPECT_EQ(copy.GetKernel(), nullptr);
    CTestEvent assigned;
    assigned = event;
    EXPECT_EQ(assigned.GetKernel(), nullptr);
    EXPECT_EQ(event.GetType(), kTestKind);
}

TEST(KepEventShellTest, BindingsEndWithTheFacade)
{
    // Raw storage with placement new forces both facades onto the same address, where a binding
    // left behind by the first would show up in the second.
    alignas(CTestEvent) unsigned char storage[sizeof(CTestEvent)];
    auto* event = new (storage) CTestEvent;
    event->CreateKernel();
    event->~CTestEvent();
    // A new facade at the same address starts unbound.
    auto* reborn = new (storage) CTestEvent;
    EXPECT_EQ(reborn->GetKernel(), nullptr);
    reborn->~CTestEvent();
}

TEST(KepEventShellTest, ManyFacadesBoundAtOnceKeepTheirOwnRecords)
{
    // Enough simultaneous bindings to grow the table several times, then unbound in a
    // shuffled order so that removals close gaps in every probe chain.
    constexpr int kCount = 2000;
    // Both vectors get their full size at once: growing later would move the records away from the
    // attached pointers, and a copied facade loses its binding.
    std::vector<CTestEvent> events(kCount);
    std::vector<CKepEventKernel> records(kCount);
    for (int i = 0; i < kCount; ++i) {
        records[size_t(i)].SetType(kTestKind);
        // The mark wraps at 256, so records 0 and 256 look alike; the address comparison at the
        // end tells the attached ones apart.
        records[size_t(i)].SetByte(0, uint8_t(i));
        if (i % 2 == 0)
            events[size_t(i)].AttachKernel(&records[size_t(i)]);
        else
            events[size_t(i)].SetKernel(&records[size_t(i)]);
    }
    std::vector<int> order(kCount);
    for (int i = 0; i < kCount; ++i)
        order[size_t(i)] = i;
    // The fixed seed gives the same order on every run of a build, so a failure can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int n = 0; n < kCount / 2; ++n)
        events[size_t(order[size_t(n)])].FreeKernel();
    for (int n = 0; n < kCount; ++n) {
        const int i = order[size_t(n)];
        const CKepEventKernel* kernel = events[size_t(i)].GetKernel();
        // The first 1000 entries of the order were unbound and must read as null; the rest must
        // have survived those removals.
        if (n < kCount / 2) {
            EXPECT_EQ(kernel, nullptr) << i;
        } else {
            ASSERT_NE(kernel, nullptr) << i;
            EXPECT_EQ(kernel->GetByte(0), uint8_t(i));
            // Even facades must return the very record they were attached to, odd ones a copy at
            // another address.
            EXPECT_EQ(kernel == &records[size_t(i)], i % 2 == 0);
        }
    }
}

} // namespace
