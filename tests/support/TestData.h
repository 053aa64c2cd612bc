#pragma once

// The folder of the test fixtures, tests/data in the source tree. Its absolute path is
// compiled into TestData.cpp alone, so that every other test object is the same in any
// clone or worktree and a shared compiler cache serves it.
const char* KesTestDataFolder();

#define KES_TEST_DATA KesTestDataFolder()
