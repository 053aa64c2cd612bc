#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Plain GET requests to the maker's web site, answered later on the UI thread. Only https
// addresses are fetched: the answer decides what the program offers the user, so it must
// come from the site it names. The answer is untrusted text of a bounded size.
class KepWebClient {
public:
    // status: the HTTP status, 0 when the request failed (no answer, refused, too large).
    using Callback = std::function<void(int status, const std::string& text)>;

    // Whether the address may be fetched: scheme https, a host, no user name or password.
    static bool IsAllowedAddress(const std::string& url);
    // Whether an HTTP status means the request failed (anything but 2xx).
    static bool StatusFailed(int status);

    // Starts the request; false, and no callback, when the address is not allowed or web
    // access is switched off (KESTROVA_NO_WEB set, as for the test runs). Answers longer
    // than maxBytes fail. Needs a running Qt application.
    static bool Get(const std::string& url, Callback done, size_t maxBytes = 4096);
    // Whether requests are made at all in this process.
    static bool IsWebAccessEnabled();
};
