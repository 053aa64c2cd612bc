/*
 * Hands out the fixture folder that the build defines as KES_TEST_DATA_FOLDER.
 */
#include "TestData.h"

const char* KesTestDataFolder()
{
    return KES_TEST_DATA_FOLDER;
}
