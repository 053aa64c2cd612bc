#include "platform/secrets/SecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool SecretLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libsecret-1") != std::string::npos)
            return true;
    return false;
}

} // namespace

// The Secret Service client brings GIO and its dependencies; a program that never asks for a
// kept password must not load them. Where the session bus cannot be reached every call
// answers false instead of failing.
TEST(SecretStore, TheLibraryLoadsWithTheFirstQuestionAndAnUnreachableBusKeepsNothing)
{
    EXPECT_FALSE(SecretLibraryMapped());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestrova-test-bus", 1);
    std::string password = "unchanged";
    EXPECT_FALSE(SecretLookupPassword("Kestrova Test", "al@example.org", password));
    EXPECT_EQ(password, "unchanged");
    EXPECT_TRUE(SecretLibraryMapped());
    EXPECT_FALSE(SecretStorePassword("Kestrova Test", "al@example.org", "s3cret"));
    EXPECT_FALSE(SecretClearPassword("Kestrova Test", "al@example.org"));
}

// Without any session bus the library is not even opened.
TEST(SecretStore, WithoutASessionBusNothingIsAskedOrLoaded)
{
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("XDG_RUNTIME_DIR", "/nonexistent/kestrova-test-runtime", 1);
    std::string password;
    EXPECT_FALSE(SecretLookupPassword("Kestrova Test", "al@example.org", password));
    EXPECT_FALSE(SecretLibraryMapped());
}
