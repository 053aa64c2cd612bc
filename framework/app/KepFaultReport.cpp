#include "framework/app/KepFaultReport.h"

#include "common/VrxProduct.h"
#include "common/VrxResourceText.h"
#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/document/KepDocHost.h"
#include "platform/ui/VrxShellUi.h"
#include "common/VrxTraceScope.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr uint16_t kFileId = 1029;
}  // namespace

namespace {

bool g_enabled = false;
bool g_reported = false;
// Set once the report is being shown: a fault from then on ends the process at once.
volatile std::sig_atomic_t g_showing = 0;
std::string g_error;
std::string g_trace;
std::string g_recoveryPath;
bool g_recoverySaved = false;
// The message templates, taken from the string table while the program is still sound.
std::string g_templateSaved;
std::string g_templateNotSaved;
constexpr size_t kMaxErrorText = 51;
constexpr size_t kMaxInstallationText = 19;
constexpr size_t kMaxAddress = 1024;
constexpr int kMsgSaved = 18461;
constexpr int kMsgNotSaved = 18462;
constexpr int kMsgOpenForm = 18470;
constexpr unsigned kStopIcon = 0x10;
// Shown over any other box that is open when the fault happens.
constexpr unsigned kSystemModal = 0x1000;
// No is the default: an unseen question never opens the browser.
constexpr unsigned kSecondDefault = 0x100;

std::string LoadText(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    return VrxLoadExpandedString(static_cast<uint32_t>(id), VrxGetProductCode(), VrxGetBuildWord());
}

// The exception code a crash signal stands for.
unsigned CodeOfSignal(int signal)
{
    CVrxTraceScope trace(kFileId, 2);
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        return 0xC0000005U;
    case SIGFPE:
        return 0xC0000094U;
    case SIGILL:
        return 0xC000001DU;
    default:
        return 0x40000015U;
    }
}

[[noreturn]] void ReportFaultAt(const char* errorText, int depth);

// The trace text of the stack as it stood at the given depth, before the report's own calls:
// "[overflow.]code,code,..." without the innermost code, which the error text carries.
std::string TraceTextAt(int depth)
{
    CVrxTraceScope trace(kFileId, 14);
    std::string text;
    char item[16];
    if (TraceOverflowCount() != 0) {
        std::snprintf(item, sizeof item, "%u.", TraceOverflowCount());
        text += item;
    }
    for (int i = 0; i + 1 < depth; ++i) {
        std::snprintf(item, sizeof item, i == 0 ? "%07u" : ",%07u", TraceCodeAt(i));
        text += item;
    }
    return text;
}

void OnCrashSignal(int signal)
{
    CVrxTraceScope trace(kFileId, 3);
    // A crash while the report is shown would only show it again.
    if (g_showing != 0)
        std::_Exit(3);
    // The function that crashed is the one below this handler's own scope.
    const int depth = TraceDepth() - 1;
    char text[32];
    std::snprintf(text, sizeof text, "%08X@%u", CodeOfSignal(signal), TraceCodeAt(depth - 1));
    ReportFaultAt(text, depth);
}

void OnFailedCheck(const char* errorText)
{
    CVrxTraceScope trace(kFileId, 4);
    ReportFaultAt(errorText, TraceDepth() - 1);
}

std::string Fill(const std::string& format, const std::vector<std::string>& fields)
{
    CVrxTraceScope trace(kFileId, 5);
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < fields.size())
                text += fields[next];
            ++next;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

void EnableFaultReport()
{
    CVrxTraceScope trace(kFileId, 6);
    g_enabled = true;
    g_templateSaved = LoadText(kMsgSaved);
    g_templateNotSaved = LoadText(kMsgNotSaved);
    VrxSetFaultHandler(&OnFailedCheck);
    // Not blocked while handled: a crash inside the recovery save reaches the report again,
    // which then shows the first fault.
    struct sigaction action = {};
    action.sa_handler = &OnCrashSignal;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
}

std::string KepFaultInstallationText(const CKepApp* app)
{
    CVrxTraceScope trace(kFileId, 12);
    return app != nullptr ? app->GetInstallationNumber().substr(0, kMaxInstallationText) : std::string();
}

bool IsFaultReported()
{
    CVrxTraceScope trace(kFileId, 7);
    return g_reported;
}

std::string KepPercentEncode(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 8);
    static const char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

std::string KepFaultReportUrl(const std::string& base, const std::string& error, const std::string& installation,
    const std::string& build, const std::string& product, const std::string& trace)
{
    CVrxTraceScope traceScope(kFileId, 9);
    std::string address = base + "?err=" + KepPercentEncode(error) + "&iid=" + KepPercentEncode(installation)
        + "&bvr=" + KepPercentEncode(build) + "&eid=" + KepPercentEncode(product) + "&cst=" + KepPercentEncode(trace);
    if (address.size() > kMaxAddress) {
        address.resize(kMaxAddress);
        // Never end inside an escape.
        const size_t percent = address.rfind('%');
        if (percent != std::string::npos && percent + 3 > address.size())
            address.resize(percent);
    }
    return address;
}

std::string KepReserveRecoveryPath(const std::string& folder, const std::string& extension)
{
    CVrxTraceScope trace(kFileId, 10);
    for (int number = 1; number < 1000; ++number) {
        std::string path = folder + "/_Recovery" + std::to_string(number);
        if (!extension.empty())
            path += "." + extension;
        // Created exclusively: an earlier recovery copy is never touched.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void ReportFault(const char* errorText)
{
    CVrxTraceScope trace(kFileId, 11);
    ReportFaultAt(errorText, TraceDepth() - 1);
}

namespace {

// depth: the trace as it stood at the fault; the report's own calls are not part of it.
void ReportFaultAt(const char* errorText, int depth)
{
    CVrxTraceScope trace(kFileId, 13);
    if (g_showing != 0)
        std::_Exit(3);
    CKepApp* app = KepGetApp();
    if (!g_reported) {
        g_error = std::string(errorText != nullptr ? errorText : "").substr(0, kMaxErrorText);
        g_trace = TraceTextAt(depth);
        g_reported = true;
        if (app != nullptr)
            g_recoverySaved = app->SaveRecoveryCopy(g_recoveryPath);
    }
    g_showing = 1;
    if (app != nullptr && app->GetFrame() != nullptr)
        app->GetFrame()->hide();
    const std::string installation = KepFaultInstallationText(app);
    char build[16];
    std::snprintf(build, sizeof build, "%X", unsigned(VrxGetBuildWord() & 0xFFFF));
    const std::string product = std::to_string(VrxGetProductNumber() & 0xFF);
    const std::string appName = app != nullptr ? app->GetAppName() : VrxGetProductName(VrxGetProductCode(), false);
    std::string message = g_recoverySaved
        ? Fill(g_templateSaved, {appName, g_error, installation, build, g_recoveryPath})
        : Fill(g_templateNotSaved, {appName, g_error, installation, build});
    message += "\n\n" + LoadText(kMsgOpenForm);
    // Shown now, also while the start-up collects its other boxes for later: there is no later.
    const int answer = app != nullptr ? app->ShowPlainMessage(message, kKepMbYesNo | kStopIcon | kSecondDefault | kSystemModal) : kKepIdNo;
    if (answer == kKepIdYes)
        VrxShellOpen(KepFaultReportUrl(VrxGetErrorReportBase(), g_error, installation, build, product, g_trace), false);
    // Nothing else of the program runs: no settings are saved on this path.
    if (app != nullptr)
        app->LeaveAfterFault();
    std::_Exit(3);
}

} // namespace
