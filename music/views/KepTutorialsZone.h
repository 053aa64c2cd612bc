#pragma once
#include "framework/app/KepViewZone.h"

#include "music/tutorials/topics/KepTopicPages.h"

#include <cstdint>

class CKepTopicBar;
class CKepTopicCtrl;
class CKepTopicDrawer;
class CKepTopicManager;
class CKepTopicTreeCtrl;

// The Tutorials zone: the topic tree beside the topic page, with the topic bar above or
// below. It runs the Tutorials commands, plays the sounds behind hot spots, remembers the
// current topic between runs of the program, and reports the status panes and the
// printable Tutorials report.
class CKepTutorialsZone : public CKepViewZone {
public:
    static constexpr uint16_t kLayoutId = 101;
    static constexpr int kTreeId = 4;
    static constexpr int kPageId = 5;
    static constexpr int kBarId = 6;
    static constexpr uint16_t kPageCursor = 4224;

    CKepTutorialsZone(CKepView* view, CKepTopicTreeCtrl* tree, CKepTopicCtrl* page, CKepTopicBar* bar);
    ~CKepTutorialsZone() override;

    // The process's topic library, read on first use.
    static CKepTopicManager* GetTopicManager();

    void Setup(bool focus, int32_t startTopic);
    void ShowTopic(int32_t number);
    // The numbering, insets, fonts and colours read anew; the tree's topic shown again, from its
    // top unless keepPlace and the page shows that topic already.
    void RefreshDisplay(bool keepPlace = false);
    void Search();
    void UpdateBar();
    CKepTopicDrawer* GetTopicDrawer() const;
    CKepTopicTreeCtrl* GetTree() const { return tree_; }
    CKepTopicCtrl* GetPage() const { return page_; }
    CKepTopicBar* GetBar() const { return bar_; }

    void CreateLayouts() override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    void OnViewFocus(QWidget* lost) override;
    bool CanActivate(int group, int entry) override;
    void OnActivate(int group, int entry) override;
    bool GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item) override;
    void OnDividerMoved(uint16_t layoutId, int item, int percent) override;
    bool OnControlCommand(int id, uint16_t code) override;
    const void* GetReportInfo(int& count, uint16_t& flags) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;

    // The Tutorials report's options: the scope and breaks of the print settings.
    KepTopicPrintOptions GetPrintOptions() const;
    // Stores the scope the topic on screen asks for in the print settings, so that a print
    // starts from it and the printing options can change it for that print.
    void SyncPrintScope();
    // Prints the Tutorials report on a printer the user chooses.
    void Print() override;

    // The sound behind a clicked hot spot: a wave sound, or a note list through the MIDI output.
    void PlaySound(uint16_t sound);

private:
    void OnTreeNotify(uint16_t code);
    void OnPageNotify(uint16_t code);

    CKepTopicTreeCtrl* tree_;
    CKepTopicCtrl* page_;
    CKepTopicBar* bar_;
};
