#pragma once
#include <cstddef>
#include <cstdint>

// The stored identity data of the common library, kept in one place (VrxProductTable.cpp).
// Every text is stored scrambled (see UnscrambleText) and NUL-terminated.

struct VrxProductEntry {
    uint32_t code;
    uint8_t familyKey;
    const char* name; // first name text, at most 40 characters
    const char* title; // second name text
    const char* altName; // third name text
    uint32_t values[11]; // in stored order: selectors 2, 3, 6, 9, 7, 1, 8, 4, 5, 10, 11
};

struct VrxFamilyEntry {
    uint8_t key;
    const char* tag;
};

struct VrxStoredIdentity {
    const VrxProductEntry* products;
    size_t productCount;
    const VrxFamilyEntry* families;
    size_t familyCount;
    const char* maker;
    const char* community;
    const char* archiveSignature;
    const char* errorReportBase;
    const char* aboutText;
    const char* communityBase;
    const char* makerBase;
    const char* pagePaths[12]; // pages 1-12
    uint8_t archiveKey[16];
};

const VrxStoredIdentity& VrxStoredIdentityData();
