#pragma once
#include <string>
#include <string_view>

// Password checks kept in files (song protection). A stored check is
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; a stored value without that prefix is an
// old plain password, still compared as it stands until it is written back hashed.

// A new check for the password with a fresh random salt; empty when no random bytes could be had
// or libcrypto, which is loaded on first use, is missing.
std::string PasswordHashCreate(std::string_view password);
// True when the password matches the stored check or, for an old plain value, equals it.
bool PasswordHashVerify(std::string_view stored, std::string_view password);
// True when the stored value is a check rather than an old plain password.
bool PasswordHashIsHashed(std::string_view stored);
