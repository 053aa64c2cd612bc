#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordHashTest, CheckMatchesOnlyItsPasswordAndNeverHoldsItInTheClear)
{
    const std::string stored = PasswordHashCreate("s3cret");
    ASSERT_TRUE(PasswordHashIsHashed(stored));
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_TRUE(PasswordHashVerify(stored, "s3cret"));
    EXPECT_FALSE(PasswordHashVerify(stored, "s3cret "));
    EXPECT_FALSE(PasswordHashVerify(stored, ""));
    // A fresh salt each time: the same password never gives the same text twice.
    EXPECT_NE(PasswordHashCreate("s3cret"), stored);
}

TEST(PasswordHashTest, OldPlainValuesStillCompare)
{
    EXPECT_FALSE(PasswordHashIsHashed("letmein"));
    EXPECT_TRUE(PasswordHashVerify("letmein", "letmein"));
    EXPECT_FALSE(PasswordHashVerify("letmein", "LETMEIN"));
    EXPECT_TRUE(PasswordHashVerify("", ""));
}

TEST(PasswordHashTest, MalformedChecksMatchNothing)
{
    const char* const cases[] = {
        "pbkdf2-sha256$",
        "pbkdf2-sha256$1000$",
        "pbkdf2-sha256$x$00$00",
        "pbkdf2-sha256$0$0011$" "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
        "pbkdf2-sha256$99999999999$0011$" "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
        "pbkdf2-sha256$1000$zz$00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff",
        "pbkdf2-sha256$1000$0011$0011",
    };
    for (const char* stored : cases)
        EXPECT_FALSE(PasswordHashVerify(stored, "")) << stored;
}

} // namespace
