#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// One argument of a formatted text: a number or a text.
class VrxFormatArg {
public:
    VrxFormatArg(int value) : m_number(value) {} // NOLINT: arguments convert implicitly
    VrxFormatArg(long value) : m_number(value) {} // NOLINT
    VrxFormatArg(long long value) : m_number(value) {} // NOLINT
    VrxFormatArg(unsigned value) : m_number(value) {} // NOLINT
    VrxFormatArg(unsigned long value) : m_number(static_cast<int64_t>(value)) {} // NOLINT
    VrxFormatArg(const char* text) : m_text(text), m_isText(true) {} // NOLINT
    VrxFormatArg(std::string_view text) : m_text(text), m_isText(true) {} // NOLINT
    VrxFormatArg(const std::string& text) : m_text(text), m_isText(true) {} // NOLINT

    int64_t Number() const { return m_number; }
    std::string_view Text() const { return m_text; }
    bool IsText() const { return m_isText; }

private:
    int64_t m_number = 0;
    std::string_view m_text;
    bool m_isText = false;
};

// Fills the printf-style fields of a text from the string table (%s, %d, %i, %u, %x, %X with
// flags "-" and "0", a width, and the size letters h and l; %% is a percent sign). Fields are
// taken in order; a field without an argument, or of the other kind, is left empty, so a
// text never reads past its arguments.
std::string VrxFormatText(std::string_view format, std::initializer_list<VrxFormatArg> args);
