#include "music/document/RynProtectionPassword.h"

#include "platform/crypto/PasswordHash.h"

void RynHashPlainPassword(std::string& password)
{
    if (password.empty() || PasswordHashIsHashed(password))
        return;
    password = PasswordHashCreate(password);
}
