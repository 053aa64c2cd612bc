#pragma once
#include <string>

// Collects formatted lines and shows them in a text log: light grey on navy, 80 x 40.
class CKepTrace {
public:
    virtual ~CKepTrace() = default;
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const std::string& Text() const { return text_; }
    void Show();

private:
    std::string text_;
};
