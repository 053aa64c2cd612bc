#include "app/shell/ReportManager.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportManagerTest, FooterNoticeNamesTheYearTheMakerAndItsSite)
{
    CReportManager reports(nullptr);
    std::string notice = "old";
    reports.GetFooterNotice(notice);
    EXPECT_EQ(notice, "Copyright (c) 2026     " + VrxGetMakerName() + "     " + VrxGetWebBase(false));
    CKepReportManager plain(nullptr);
    plain.GetFooterNotice(notice);
    EXPECT_EQ(notice, "");
}

} // namespace
