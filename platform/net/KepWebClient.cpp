/*
 * Checks an address and the web switch, then passes a GET to the network module. The checks come
 * first, so a refused request never loads the module.
 */
#include "platform/net/KepWebClient.h"

#include "platform/net/KepNetModule.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdlib>

namespace {

constexpr int kTimeoutMs = 30000;

} // namespace

bool KepWebClient::IsAllowedAddress(const std::string& url)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // StrictMode makes a malformed address invalid instead of having Qt repair it.
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
        && parsed.userInfo().isEmpty();
}

bool KepWebClient::StatusFailed(int status)
{
    return status < 200 || status > 299;
}

bool KepWebClient::IsWebAccessEnabled()
{
    const char* off = std::getenv("KESTROVA_NO_WEB");
    // A variable that is set but empty leaves web access on.
    return off == nullptr || *off == '\0';
}

bool KepWebClient::Get(const std::string& url, Callback done, size_t maxBytes)
{
    if (!IsAllowedAddress(url) || !IsWebAccessEnabled() || QCoreApplication::instance() == nullptr)
        return false;
    // Qt Network is loaded with the first request that goes out.
    const KepNetModuleEntries* module = KepLoadNetModule();
    if (module == nullptr)
        return false;
    // done is moved into the module, which calls it later.
    return module->get(QUrl(QString::fromStdString(url)), maxBytes, kTimeoutMs, std::move(done));
}
