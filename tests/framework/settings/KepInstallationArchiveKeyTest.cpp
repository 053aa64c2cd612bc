/*
 * Checks which archive key the process hands out, with a machine registry store kept in a
 * temporary folder. The test writes a maker key and product key holding an ArchiveKey text, then
 * asks for the key before and after the installation's source is selected. The helpers reduce each
 * answer to a bool, which a child process turns into its exit code.
 */
#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "framework/foundation/KepArchiveKey.h"
#include "framework/settings/KepInstallationArchiveKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool KeyStartsWith(uint8_t first)
{
    uint8_t key[16];
    // Compares the two ends only: for first 10, key[0] must be 10 and key[15] must be 25.
    return KepGetArchiveKey("Maker", key) && key[0] == first && key[15] == first + 15;
}

bool IsBuiltInKey()
{
    uint8_t key[16];
    uint8_t builtIn[16];
    VrxGetDefaultArchiveKey(builtIn);
    return KepGetArchiveKey("Maker", key) && std::memcmp(key, builtIn, 16) == 0;
}

bool TenToTwentyFive(std::string_view /*creator*/, uint8_t key[16])
{
    for (uint8_t i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(10 + i);
    return true;
}

// The installation's key is cached for the process, so each case runs in a child process.
TEST(KepInstallationArchiveKeyTest, TheProgramReadsArchivesWithTheInstallationsKeyOtherProgramsWithTheBuiltInOne)
{
    // In this style a child starts the test binary again and repeats the set-up above its
    // EXPECT_EXIT, so it has its own pid, and with it its own folder and store.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path folder = fs::temp_directory_path() / ("kes-archivekey-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    RegSetStoreFile(RegRoot::LocalMachine, (folder / "machine.ini").string());
    const std::string path = "Software\\" + VrxGetMakerKeyName() + "\\" + VrxGetProductName(VrxGetProductCode(), false);
    ASSERT_TRUE(VrxCreateOpenMachineKey(path));
    auto key = VrxOpenRegKey(RegRoot::LocalMachine, path, kRegKeyAllAccess, false);
    ASSERT_NE(key, nullptr);
    // Hex text for the bytes 0 to 15, which is what KeyStartsWith(0) recognises.
    ASSERT_TRUE(key->SetString("ArchiveKey", "000102030405060708090A0B0C0D0E0F"));

    EXPECT_EXIT(std::exit(IsBuiltInKey() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            KepUseInstallationArchiveKey();
            bool ok = KeyStartsWith(0);
            // A source set for a while (a test, an import) and then cleared gives the installation's key back.
            KepSetArchiveKeySource(&TenToTwentyFive);
            ok = ok && KeyStartsWith(10);
            KepSetArchiveKeySource(nullptr);
            ok = ok && KeyStartsWith(0);
            KepSetStandardArchiveKeySource(nullptr);
            ok = ok && IsBuiltInKey();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    RegSetStoreFile(RegRoot::LocalMachine, {});
    fs::remove_all(folder);
}

} // namespace
