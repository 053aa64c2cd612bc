/*
 * Gives the tests the built library's path and one manager, loaded on first use.
 */
#include "ShippedLibrary.h"

#include "music/tutorials/topics/KepTopicManager.h"

const char* ShippedLibraryPath()
{
    return KES_THEORY_LIBRARY;
}

CKepTopicManager& ShippedTopics()
{
    static CKepTopicManager manager(KepLoadTheoryLibraryFile(ShippedLibraryPath()));
    return manager;
}
