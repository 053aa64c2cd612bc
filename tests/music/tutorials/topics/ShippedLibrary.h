#pragma once

class CKepTopicManager;

// The tutorials library this build made, and one manager over it for the whole test run.
const char* ShippedLibraryPath();
CKepTopicManager& ShippedTopics();
