#include "framework/foundation/KepRange.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1020;

// Ends with one side unset sit at the edge of the 32-bit range; arithmetic on them
// wraps as plain 32-bit machine arithmetic does, without undefined behaviour.
int32_t WrapAdd(int32_t a, int32_t b)
{
    CVrxTraceScope trace(kFileId, 12);
    return int32_t(uint32_t(a) + uint32_t(b));
}
} // namespace

bool KepRange::IsEqual(const KepRange& other) const
{
    CVrxTraceScope trace(kFileId, 1);
    return first == other.first && last == other.last;
}

bool KepRange::IsNotEqual(const KepRange& other) const
{
    CVrxTraceScope trace(kFileId, 2);
    return !IsEqual(other);
}

bool KepRange::Contains(int32_t value) const
{
    CVrxTraceScope trace(kFileId, 3);
    return first <= value && value < last;
}

void KepRange::Set(int32_t newFirst, int32_t newLast)
{
    CVrxTraceScope trace(kFileId, 4);
    first = newFirst;
    last = newLast;
}

void KepRange::Assign(const KepRange& other)
{
    CVrxTraceScope trace(kFileId, 5);
    first = other.first;
    last = other.last;
}

int32_t KepRange::Length() const
{
    CVrxTraceScope trace(kFileId, 6);
    return int32_t(uint32_t(last) - uint32_t(first));
}

int32_t KepRange::Middle() const
{
    CVrxTraceScope trace(kFileId, 7);
    // 64-bit sum: the middle of a span near the top of the range must not wrap.
    return int32_t((int64_t{first} + last) / 2);
}

void KepRange::Offset(int32_t delta)
{
    CVrxTraceScope trace(kFileId, 8);
    if (IsNone())
        return;
    first = WrapAdd(first, delta);
    last = WrapAdd(last, delta);
}

void KepRange::Union(const KepRange& other)
{
    CVrxTraceScope trace(kFileId, 9);
    if (other.IsNone())
        return;
    if (first == KEP_NONE || other.first < first)
        first = other.first;
    if (last == KEP_NONE || last < other.last)
        last = other.last;
}

void KepRange::Intersect(const KepRange& other)
{
    CVrxTraceScope trace(kFileId, 10);
    if (IsNone())
        return;
    if (first < other.last && other.first < last) {
        if (first < other.first)
            first = other.first;
        if (other.last < last)
            last = other.last;
    } else {
        *this = KepNoneRange;
    }
}

bool KepRange::IsNone() const
{
    CVrxTraceScope trace(kFileId, 11);
    return first == KEP_NONE && last == KEP_NONE;
}
