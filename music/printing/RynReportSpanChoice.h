#pragma once
#include <cstdint>

// A report mode dialog that also lets the user choose the bars to print.
class CRynReportSpanChoice {
public:
    virtual ~CRynReportSpanChoice() = default;
    // The first (true) or last (false) bar of the chosen span; INT32_MIN for the whole section.
    virtual int32_t GetSpanBound(bool first) const = 0;
};
