#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// The user's login to the community network (group 208). The password never goes into
// the settings file: when the user asks to keep it and the installation is not shared, it
// is kept in the desktop's Secret Service under the login e-mail.
class CRynNetworkSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynNetworkSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    bool HasStoredLogin() const;
    bool ShouldKeepPassword() const { return !multiUser && storePassword; }
    // The login page shown before anybody is logged in, from the page templates.
    std::string BuildLoginPage() const;
    void SetJoinedLogin(std::string_view email);
    void SetUserName(uint32_t memberId, std::string_view name);
    std::string GetUserName(uint32_t memberId) const;
    const std::map<uint32_t, std::string>& UserNames() const { return m_userNames; }

    // Keeps the password in the Secret Service, or forgets it there when it is not to be
    // kept; false when nothing could be kept.
    bool SavePassword() const;
    // Takes a kept password for the login e-mail; false when none is kept.
    bool LoadPassword();

    bool multiUser = false;
    std::string loginEmail;
    std::string password;
    bool storePassword = true;

private:
    std::map<uint32_t, std::string> m_userNames;
};

// The HTML templates of the login page by resource id (9984 with a login, 9985 without);
// the application supplies them.
void RynSetHtmlResourceLoader(std::function<std::string(uint32_t resourceId)> loader);
// The Secret Service name under which network passwords are kept.
inline constexpr const char* kRynNetworkSecretService = "Kestrova Network";
