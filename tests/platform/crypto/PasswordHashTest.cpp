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

TEST(PasswordHashTest, ChecksMadeElsewhereVerify)
{
    // PBKDF2-HMAC-SHA256 of "passwd" with the salt "salt" and one iteration (RFC 7914's vector,
    // first 32 bytes): a check written by another program or an earlier version still matches.
    const std::string stored = "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(PasswordHashVerify(stored, "passwd"));
    EXPECT_FALSE(PasswordHashVerify(stored, "passwe"));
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
