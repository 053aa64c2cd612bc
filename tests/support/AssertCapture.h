#pragma once
#include <string>
#include <vector>

// Enables fault reporting for the lifetime of the object and records every error text
// (for example "A12@2017003") instead of ending the process, so a test can assert
// which internal checks fired.
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;

    const std::vector<std::string>& Faults() const;
    size_t Count() const { return Faults().size(); }
    bool Empty() const { return Faults().empty(); }
    void Clear();
};
