#pragma once
#include "framework/windows/KepDialog.h"

#include <cstdint>
#include <string>

class CKepTopicManager;
class QListWidget;

// The modal "Search Topics" dialog: a phrase, the topics whose title or text holds it at a
// word start, and Go To for the one chosen.
class CKepTopicSearchDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 4370;
    static constexpr int kPhraseId = 7301;
    static constexpr int kSearchId = 7302;
    static constexpr int kResultsId = 7303;
    static constexpr int kGroupId = 7304;

    explicit CKepTopicSearchDlg(QWidget* parent = nullptr);

    void Setup(const CKepTopicManager* manager, int numbering);
    int32_t GetChosenTopic() const { return chosenTopic_; }
    // Runs the search for the edit's phrase; true when a topic was found.
    bool Search();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reset();
    void OnSearch();
    void SetGroupCaption(const std::string& text);

    QListWidget* results_ = nullptr;
    const CKepTopicManager* manager_ = nullptr;
    int numbering_ = 0;
    std::string idleCaption_;
    std::string resultFormat_;
    int32_t chosenTopic_ = 0;
};
