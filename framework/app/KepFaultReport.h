#pragma once
#include <string>

// The program's orderly end after an internal fault or a crash: the song is saved as a
// recovery copy under a name of its own, the user is told what happened and asked before
// the error report form opens in the browser, and the process ends with exit code 3
// without saving any settings. A second fault during the report keeps the first one's
// details; one while the report is shown ends the process at once.

// Turns reporting on: failed checks and crash signals reach ReportFault.
void EnableFaultReport();
bool IsFaultReported();
// Never returns.
[[noreturn]] void ReportFault(const char* errorText);

class CKepApp;

// The installation text of the report: the installation's number, at most 19 characters.
std::string KepFaultInstallationText(const CKepApp* app);

// The error report address; every value percent-encoded.
std::string KepFaultReportUrl(const std::string& base, const std::string& error, const std::string& installation,
    const std::string& build, const std::string& product, const std::string& trace);
// Reserves a new file for a recovery copy in the folder: the first of "_Recovery1.<ext>" to
// "_Recovery99.<ext>" that does not exist, and past 99 the next free number, since an earlier
// copy is never overwritten. Empty when none can be made.
std::string KepReserveRecoveryPath(const std::string& folder, const std::string& extension);
// Letters, digits and -._~ stay; every other byte becomes %XX.
std::string KepPercentEncode(const std::string& text);
