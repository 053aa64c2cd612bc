/*
 * Replaces a plain password with its hashed form in place; an empty or already hashed value stays
 * as it is.
 */
#include "music/document/RynProtectionPassword.h"

#include "platform/crypto/PasswordHash.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2369;
}  // namespace

void RynHashPlainPassword(std::string& password)
{
    CVrxTraceScope trace(kFileId, 1);
    if (password.empty() || PasswordHashIsHashed(password))
        return;
    password = PasswordHashCreate(password);
}
