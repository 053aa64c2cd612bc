#pragma once
#include <functional>
#include <string>
#include <string_view>

// Passwords kept for the user by the desktop's Secret Service, under a service name and
// an account. Where no Secret Service runs nothing is kept: every call answers false.
bool SecretStorePassword(std::string_view service, std::string_view account, std::string_view password);
// False when nothing is kept for the account.
bool SecretLookupPassword(std::string_view service, std::string_view account, std::string& password);
bool SecretClearPassword(std::string_view service, std::string_view account);

// Another keeper in place of the Secret Service (tests); empty members restore it.
struct SecretBackend {
    std::function<bool(std::string_view, std::string_view, std::string_view)> store;
    std::function<bool(std::string_view, std::string_view, std::string&)> lookup;
    std::function<bool(std::string_view, std::string_view)> clear;
};
void SecretSetBackend(SecretBackend backend);
