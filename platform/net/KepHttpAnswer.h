#pragma once
#include <string>
#include <string_view>
#include <vector>

// Reading what a web server answered: the header block as text (the status line first,
// lines ended by CR LF) and short text bodies. The answer is outside input: every reader
// here takes any bytes and never reads past them. No Qt, so that a fuzz target can drive it.

// The status code of the header block's first line, 0 when there is none or it does not
// read; the reason after it when asked for. "HTTP/1.1 404 Not Found" gives 404 and
// "Not Found".
int KepHttpStatus(std::string_view headerText, std::string* reason = nullptr);
// Whether a status means failure: anything but 2xx.
bool KepHttpStatusFailed(int status);
// The value of the first header line with that name (letter case ignored), blanks around
// it removed; empty when there is none. Continuation lines are not joined.
std::string KepHttpHeaderValue(std::string_view headerText, std::string_view name);
// Reads a decimal number as "%d" does (leading blanks and sign, then digits; the rest is
// ignored); false when no digit comes or it does not fit 32 bits.
bool KepHttpReadDecimal(std::string_view text, int& value);
// The file name a Content-Disposition value gives after "filename=" (letter case ignored),
// one pair of surrounding double quotes removed; empty when there is none.
std::string KepHttpDispositionName(std::string_view disposition);
// A file name from a server made safe to create inside a chosen folder: only its last path
// part (after "/" or "\"), control characters dropped, leading dots and blanks removed (no
// hidden names, no "." or ".."), at most 200 bytes. Empty when nothing is left.
std::string KepSafeDownloadName(std::string_view name);
// A short reply of the community site: the pieces between single blanks; blanks in a row
// give empty pieces and an empty last piece is dropped.
std::vector<std::string> KepSplitReplyTokens(std::string_view body);
