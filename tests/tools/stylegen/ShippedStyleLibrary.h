#pragma once
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"

#include <gtest/gtest.h>

// The shipped style library, read once for a test suite: reading all the styles is the slow part.
class ShippedStyleLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_library = new CRynStyleManager(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                         CRynSectionRefex::ThisClass(), KES_STYLES_DIR);
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        s_library = nullptr;
    }
    static inline CRynStyleManager* s_library = nullptr;
};
