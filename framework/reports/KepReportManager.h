#pragma once
#include <string>

class CKepConfigManager;

// The reports of the program: it selects and prints them and draws their page footers. It
// works on the application's settings store, which holds the reports' print settings.
class CKepReportManager {
public:
    explicit CKepReportManager(CKepConfigManager* settings);
    virtual ~CKepReportManager();
    CKepReportManager(const CKepReportManager&) = delete;
    CKepReportManager& operator=(const CKepReportManager&) = delete;

    // The notice printed in every page footer; none at this level.
    virtual void GetFooterNotice(std::string& text);
    CKepConfigManager* GetSettings() const { return settings_; }

private:
    CKepConfigManager* settings_;
};
