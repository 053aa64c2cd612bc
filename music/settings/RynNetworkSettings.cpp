/*
 * Holds the network login and a table of member names, carries them to and from the settings map,
 * and fills in the login page. ReadFromMap restores the e-mail but no password, so LoadPassword
 * has to run after it to fetch the password under that e-mail. SavePassword goes the other way and
 * deletes the kept entry when the login is incomplete or must not be kept. BuildLoginPage takes
 * its template from one loader shared by the whole program, which yields empty text until
 * RynSetHtmlResourceLoader supplies another.
 */
#include "music/settings/RynNetworkSettings.h"

#include "common/VrxProduct.h"
#include "common/VrxSystem.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "framework/settings/KepSettingsKeys.h"
#include "platform/resources/KepResources.h"
#include "platform/secrets/SecretStore.h"

namespace {
constexpr uint16_t kFileId = 2205;
constexpr uint32_t kNoneString = 6144;

std::function<std::string(uint32_t)>& HtmlLoader()
{
    CVrxTraceScope trace(kFileId, 8);
    static std::function<std::string(uint32_t)> loader = [](uint32_t) { return std::string(); };
    return loader;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    CVrxTraceScope trace(kFileId, 9);
    // The search resumes behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again. The placeholder must not be empty, or the loop would find a match at
    // each position without end.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}
// A text shown inside the page's markup, so that it reads as text and never as markup.
std::string AsHtmlText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 15);
    std::string html;
    // Working character by character keeps the ampersands written here from being escaped a second
    // time: "a<b" becomes "a&lt;b".
    for (const char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        default: html += c; break;
        }
    }
    return html;
}
} // namespace

void RynSetHtmlResourceLoader(std::function<std::string(uint32_t)> loader)
{
    CVrxTraceScope trace(kFileId, 10);
    // Calling an empty std::function throws, so an empty loader is swapped for one that returns
    // empty text and BuildLoginPage can call it unchecked.
    HtmlLoader() = loader ? std::move(loader) : [](uint32_t) { return std::string(); };
}

void CRynNetworkSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 1);
    multiUser = VrxGetProductRecord().multiUser != 0;
    loginEmail.clear();
    password.clear();
    storePassword = true;
    m_userNames.clear();
}

void CRynNetworkSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 2);
    map.clear();
    map["MultiUser"] = VrxBoolToText(multiUser);
    map["Lem"] = loginEmail;
    map["StorePwd"] = VrxBoolToText(storePassword);
    int n = 0;
    // Entries are numbered in ascending id order without gaps, which ReadFromMap relies on. The
    // name is stored as hex, so whatever characters it holds cannot disturb the "id|name" form.
    for (const auto& [id, name] : m_userNames)
        map[KepNumberedKey("User", n++)] = VrxDwordToText(id) + "|" + KepTextToHex(name);
}

bool CRynNetworkSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 3);
    // Starting from the defaults gives a key that is absent from the map its default value. When a
    // later value is malformed, the fields read up to then stay set and the result is false.
    ResetDefaults();
    bool result = true;
    if (const auto found = map.find("MultiUser"); found != map.end())
        result = VrxTextToBool(multiUser, found->second);
    if (const auto found = map.find("Lem"); found != map.end())
        loginEmail = found->second;
    // A "Pwd" value is never taken from the file: passwords live in the Secret Service.
    if (const auto found = map.find("StorePwd"); result && found != map.end())
        result = VrxTextToBool(storePassword, found->second);
    // Reading stops at the first missing number, so entries behind a gap are not seen. If an id
    // occurs twice, the later name wins.
    for (int n = 0; result; ++n) {
        const auto found = map.find(KepNumberedKey("User", n));
        if (found == map.end())
            break;
        const std::string& value = found->second;
        const size_t bar = value.find('|');
        uint32_t id = 0;
        // Without a bar the name stays empty, and the test below then rejects the entry.
        const std::string name = bar == std::string::npos ? std::string() : KepHexToText(value.substr(bar + 1));
        if (!VrxTextToDword(id, value.substr(0, bar)) || name.empty()) {
            result = false;
            break;
        }
        m_userNames[id] = name;
    }
    return result;
}

void CRynNetworkSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 4);
    const auto* source = dynamic_cast<const CRynNetworkSettings*>(&other);
    if (source == nullptr) {
        AssertFail(194);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    multiUser = source->multiUser;
    loginEmail = source->loginEmail;
    password = source->password;
    storePassword = source->storePassword;
    m_userNames = source->m_userNames;
}

bool CRynNetworkSettings::HasStoredLogin() const
{
    CVrxTraceScope trace(kFileId, 11);
    // Judges by the fields in memory and does not ask the Secret Service.
    return ShouldKeepPassword() && !loginEmail.empty() && !password.empty();
}

std::string CRynNetworkSettings::BuildLoginPage() const
{
    CVrxTraceScope trace(kFileId, 5);
    // A shared installation gets the template with a login even though its e-mail is then shown as
    // the "none" text.
    std::string page = HtmlLoader()(multiUser || !loginEmail.empty() ? 9984 : 9985);
    const std::string none = KepLoadString(kNoneString);
    ReplaceAll(page, "%lem%", !multiUser && !loginEmail.empty() ? AsHtmlText(loginEmail) : none);
    // The page receives one asterisk per byte of the password, not the password itself.
    ReplaceAll(page, "%pwd%", ShouldKeepPassword() && !password.empty() ? std::string(password.size(), '*') : none);
    ReplaceAll(page, "%mod%", VrxModuleFileName());
    ReplaceAll(page, "%url%", "about:login");
    ReplaceAll(page, "%urj%", "about:join");
    return page;
}

void CRynNetworkSettings::SetJoinedLogin(std::string_view email)
{
    CVrxTraceScope trace(kFileId, 12);
    loginEmail = email;
    // The old password belongs to the previous login, so HasStoredLogin stays false until a new
    // one is set.
    password.clear();
    multiUser = false;
    storePassword = true;
}

void CRynNetworkSettings::SetUserName(uint32_t memberId, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 13);
    // An empty name must not get in, because ReadFromMap would reject the whole map when it is
    // read back.
    if (memberId != 0 && !name.empty())
        m_userNames[memberId] = std::string(name);
}

std::string CRynNetworkSettings::GetUserName(uint32_t memberId) const
{
    CVrxTraceScope trace(kFileId, 14);
    const auto found = m_userNames.find(memberId);
    return found == m_userNames.end() ? std::string() : found->second;
}

bool CRynNetworkSettings::SavePassword() const
{
    CVrxTraceScope trace(kFileId, 6);
    if (loginEmail.empty())
        return false;
    if (HasStoredLogin())
        return SecretStorePassword(kRynNetworkSecretService, loginEmail, password);
    // This is also reached with an empty password, so saving before LoadPassword has run deletes
    // the password kept for this e-mail.
    SecretClearPassword(kRynNetworkSecretService, loginEmail);
    return false;
}

bool CRynNetworkSettings::LoadPassword()
{
    CVrxTraceScope trace(kFileId, 7);
    // Looking up into a local leaves the current password untouched when nothing is found.
    std::string kept;
    if (!ShouldKeepPassword() || loginEmail.empty() || !SecretLookupPassword(kRynNetworkSecretService, loginEmail, kept))
        return false;
    password = std::move(kept);
    return true;
}
