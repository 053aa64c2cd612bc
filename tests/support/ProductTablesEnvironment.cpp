// Linked into the test programs of the windows that show songs without a whole program around
// them: the product lists its display and printing elements once at start, as its settings
// store does when it makes its groups, so that every display or format object has them.
#include "app/product/DisplaySettings.h"
#include "app/product/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

class ProductTablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const CDisplaySettings display;
        const CFormatSettings format;
    }
};

[[maybe_unused]] ::testing::Environment* const g_productTables
    = ::testing::AddGlobalTestEnvironment(new ProductTablesEnvironment);

} // namespace
