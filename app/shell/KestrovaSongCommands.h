#pragma once
#include <memory>

class CKepApp;
class CRynConfigManager;
class CRynSong;
class CRynSongDialogSet;
class CRynSoundServices;
class QMenu;
class QWidget;
struct RynExportEnvironment;

// Song command ids of the main window.
inline constexpr int kKesCmdImportMidi = 59776;
inline constexpr int kKesCmdExportSong = 59777;
inline constexpr int kKesCmdPackageSong = 59778;
inline constexpr int kKesCmdSongProtection = 59915;
inline constexpr int kKesCmdConvertMeter = 59919;
inline constexpr int kKesCmdChangeStyle = 59920;
// The developer tools: on no menu, reached by its command alone.
inline constexpr int kKesCmdDevTools = 60736;

// The song commands of the program: their dialogs and Export Song installed at start-up,
// their menu items, and the commands carried out on the open song.
class CKestrovaSongCommands {
public:
    CKestrovaSongCommands();
    ~CKestrovaSongCommands();
    CKestrovaSongCommands(const CKestrovaSongCommands&) = delete;
    CKestrovaSongCommands& operator=(const CKestrovaSongCommands&) = delete;

    // Installs the dialogs (shown over the window) and Export Song with the store's settings.
    void Install(CRynConfigManager* store, QWidget* window);
    void Uninstall();
    // True when the id is a song command of this set (Import Midi, Export Song and Package
    // Song go through the application's import and export commands, Song Protection and
    // Convert Meter through the song view); it then ran on the song.
    static bool Run(int id, CRynSong& song);
    // Song Protection and Convert Meter where no zone of the song view takes them: the song
    // runs them itself, each as one step of its undo list. True when the id is one of them.
    static bool RunAsSongStep(int id, CRynSong& song);
    // The song items of the File menu.
    static void AppendFileItems(QMenu* file);

private:
    std::unique_ptr<CRynSongDialogSet> m_dialogs;
    bool m_playSpecial = false;
    std::unique_ptr<CRynSoundServices> m_sound;
    std::unique_ptr<RynExportEnvironment> m_environment;
};
