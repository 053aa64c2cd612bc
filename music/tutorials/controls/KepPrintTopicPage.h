#pragma once
#include "framework/windows/KepPropertyPage.h"

#include <cstdint>
#include <string>

class CKepTopicDrawer;
class CKepTopicSettings;

// The "Tutorials" page of the printing options: what to print (the current topic, its
// tutorial or all tutorials) and where pages break between topics and between tutorials.
// It edits the sheet's copy of the topic settings and applies it with command 0xC004. It asks
// its sheet (KEP_PAGE_ASK_SHEET) with 2 for the report's title, answered as a pointer to a
// Windows-1252 std::string or 0, and with 1 and a flag whether the Title Pages page applies.
class CKepPrintTopicPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 4357;
    static constexpr int kTopicButton = 7243;
    static constexpr int kTutorialButton = 7244;
    static constexpr int kAllButton = 7245;
    static constexpr int kTopicBreakCombo = 7246;
    static constexpr int kTutorialBreakCombo = 7247;
    static constexpr int kSelectionLabel = 7248;
    static constexpr int kTopicBreakLabel = 7249;
    static constexpr int kTutorialBreakLabel = 7250;
    static constexpr int kScopeLabel = 7251;
    static constexpr int kResetButton = 7169;

    // The screen's topic drawer when the Tutorials zone is active, else null.
    CKepPrintTopicPage(CKepTopicSettings* settings, uint16_t helpId, const CKepTopicDrawer* screen);

    void ReadCurrentTitles(const CKepTopicDrawer* screen);
    void SelectScope(int scope, bool fromUser);
    bool OnSetActive() override;
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowBreakControls();
    void ReadBreakControls();
    void OnScopeButton(int id);
    void OnReset();

    CKepTopicSettings* settings_;
    std::string topicTitle_;
    std::string tutorialTitle_;
    bool firstTopic_ = false;
};
