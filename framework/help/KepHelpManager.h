#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CKepCmdUI;

// Help-file commands of a help request.
inline constexpr uint32_t kKepHelpContents = 1;
inline constexpr uint32_t kKepHelpIndex = 2;
inline constexpr uint32_t kKepHelpSearch = 3;
inline constexpr uint32_t kKepHelpTopic = 15;
// Requests of the application's help call.
inline constexpr uint32_t kKepHelpRequestContext = 1;
inline constexpr uint32_t kKepHelpRequestQuit = 2;
inline constexpr uint32_t kKepHelpRequestIndex = 3;
inline constexpr uint32_t kKepHelpRequestFinder = 11;

// Commands of the Help menu.
inline constexpr int kKepHelpCmdCheckSound = 58528;
inline constexpr int kKepHelpCmdCheckForUpdates = 58536;
inline constexpr int kKepHelpCmdTechnicalSupport = 58537;
inline constexpr int kKepHelpCmdSendFeedback = 58538;
inline constexpr int kKepHelpCmdOtherProducts = 58539;
inline constexpr int kKepHelpCmdContents = 58544;
inline constexpr int kKepHelpCmdIndex = 58545;
inline constexpr int kKepHelpCmdSearch = 58546;
inline constexpr int kKepHelpCmdReference = 58547;
inline constexpr int kKepHelpCmdWelcome = 58548;
inline constexpr int kKepHelpCmdVideoTours = 58549;
inline constexpr int kKepHelpCmdFirst = 58528;
inline constexpr int kKepHelpCmdLast = 58559;

// The Help menu and context help: opens the help installed with the program at its contents,
// index, search or a topic number, opens the maker's web pages of the Help menu and the Check
// Sound dialog, and answers the help topic of a dialog, page or view zone (the product's
// level knows the topics). The help file is the contents page of the help folder, named
// like the program.
class CKepHelpManager {
public:
    // baseName: the program's file name without extension.
    explicit CKepHelpManager(std::string_view baseName);
    virtual ~CKepHelpManager();
    CKepHelpManager(const CKepHelpManager&) = delete;
    CKepHelpManager& operator=(const CKepHelpManager&) = delete;

    // A command of 58528-58559: true when handled.
    virtual bool OnHelpCommand(int id);
    // Enables the commands this manager runs; leaves the others alone.
    virtual void OnUpdateHelpCommand(CKepCmdUI& ui);
    // The topic of a dialog or page (resource id and help context); 0 for none.
    virtual uint32_t GetDialogTopic(uint32_t dialogId, uint16_t helpId);
    // The topic of a view zone; 0 for none.
    virtual uint32_t GetZoneTopic(uint16_t zone);
    // The help-file command and its data that a menu command asks for; false for none.
    virtual bool GetHelpFileCommand(uint32_t& command, uint64_t& data, int id);
    // The maker's web page a menu command opens; 0 for none.
    virtual int GetWebPage(int id);
    // The name of the help window type.
    virtual std::string GetWindowName() = 0;

    // Opens the help at a help-file command; message 6318 when the help cannot be opened.
    void ShowHelp(uint32_t command, uint64_t data);
    // A help request of the application: context (topic), index or finder; others do nothing.
    void ShowTopic(uint32_t request, uint64_t data);
    // The start-up help, when general item 105 asks for it and the help is installed.
    void OpenHelpAtStartup();
    // The Check Sound dialog, modal.
    void ShowSoundFixer();
    // What shows the Check Sound dialog (the application's dialog); nothing without it.
    void SetSoundFixer(std::function<void()> show) { soundFixer_ = std::move(show); }

    const std::string& GetHelpFileName() const { return fileName_; }
    // The help folder (general string item 102; the program's help folder when it is empty)
    // joined with the help file's name.
    std::string GetHelpFilePath() const;

private:
    std::string fileName_;
    std::function<void()> soundFixer_;
};

// Opens web page 1-12 of the maker in the desktop's browser (mode 1 adds the product number,
// mode 2 also the installation number); answers the opener's result, 2 for an unknown page.
int VrxOpenWebPage(int page, int mode);
