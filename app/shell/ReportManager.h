#pragma once
#include "music/printing/RynReportManager.h"

// The program's report manager: the notice in the footer of every printed page.
class CReportManager : public CRynReportManager {
public:
    explicit CReportManager(CKepConfigManager* settings);

    // The copyright line of the program's maker: the year, the maker's name and web address.
    void GetFooterNotice(std::string& text) override;
};
