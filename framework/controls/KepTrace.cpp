/*
 * Appends printf-style output to a text buffer, with line feeds turned into CR LF, until Show
 * displays the buffer in a dialog and empties it.
 */
#include "framework/controls/KepTrace.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepTextLogDlg.h"

#include <QFontDatabase>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1105;
}  // namespace

void CKepTrace::Printf(const char* format, ...) {
    CVrxTraceScope trace(kFileId, 1);
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it works on a copy and args stays fresh for
    // the pass that writes.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    // A failed format gives a negative size and an empty one gives 0; both add nothing.
    if (size > 0) {
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(args);
    for (char c : line) {
        if (c == '\n')
            text_ += "\r\n";
        else
            text_ += c;
    }
}

void CKepTrace::Show() {
    CVrxTraceScope trace(kFileId, 2);
    CKepTextLogDlg dialog(nullptr, 0);
    dialog.SetContent("CKepTrace", "Trace Output", text_, QFontDatabase::systemFont(QFontDatabase::FixedFont),
                      0xC0C0C0, 0x800000, 80, 40);
    dialog.DoModal();
    text_.clear();
}
