#include "platform/shell/ShellFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests start whole programs that create their documents folders, copy styles and start a sound
// service: none of that may land in, or be read from, the folders of the user who runs them.
TEST(TestProcessFolders, EveryUserFolderLiesInAPrivateHomeOfItsOwn)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(std::string(home), std::string(user->pw_dir));
    for (ShellFolder folder : {ShellFolder::Documents, ShellFolder::Config, ShellFolder::Data, ShellFolder::Home}) {
        std::string path;
        ASSERT_TRUE(ShellGetFolder(folder, path));
        EXPECT_EQ(path.rfind(home, 0), 0u) << path;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(runtime, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(std::string(runtime).rfind(home, 0), 0u);
    // A build tree under /tmp must not count as the temporary folder, where documents keep no path.
    EXPECT_EQ(ShellTempFolder().rfind(home, 0), 0u) << ShellTempFolder();
}
