#pragma once
#include "music/app/RynSoundApp.h"
#include "platform/ui/KepMessageTarget.h"

#include <memory>

class CKepEventKernel;
class CRynConfigManager;
class CRynExportSettings;
class CRynMidiSettings;
class CRynNetworkSettings;
class CRynRecordSettings;
class CRynSegmentSettings;
class CRynSoundSettings;
struct RynExportOptions;
class CRynDefineDevice;
class CRynDefineManager;
class CRynFormulaSettings;
class CRynSong;
class CRynStaffSettings;
class CRynStyleManager;
class CRynCreditSettings;
class CRynSongSettings;
struct RynArrayClass;
struct RynSegmentView;

// The music layer's application object: it connects the song's clipboard operations to
// the system clipboard when the program starts, owns the style library and the instrument
// definitions, and hands the song document the general options it follows.
class CRynApp : public CRynSoundApp {
public:
    explicit CRynApp(std::string appName);
    ~CRynApp() override;

    bool InitInstance(const std::vector<std::string>& args) override;
    bool ReloadSettingsScope(uint32_t scope) override;
    // The clipboard hooks of segments and sections; called by start-up.
    static void InstallClipboardAccess();

    // Takes both managers, once (a second call is a fault); before InitInstance, so that the
    // song finds its styles from the start.
    void SetManagers(std::unique_ptr<CRynStyleManager> styles, std::unique_ptr<CRynDefineManager> defines);
    CRynStyleManager* GetStyleManager() const { return styles_.get(); }
    CRynDefineManager* GetDefineManager() const { return defines_.get(); }
    // The settings store as the music layer's; null before the store is set.
    CRynConfigManager* GetMusicConfig() const;
    // The same for callers that need it: no store, or one of another class, is a fault
    // (checks 1367, 1368).
    CRynConfigManager* GetConfigManager() const;
    // The settings groups, through the store (each a fault without it).
    virtual CRynFormulaSettings* GetFormulaSettings(bool chords) const;
    CRynMidiSettings* GetMidiSettings() const;
    CRynSoundSettings* GetSoundSettings() const;
    CRynSegmentSettings* GetSegmentSettings() const;
    CRynExportSettings* GetExportSettings() const;
    // The options of one song file's export, saved and told to the other windows.
    void SetExportSettings(const std::string& songPath, const RynExportOptions& options);
    CRynRecordSettings* GetRecordSettings() const;
    void SetRecordSettings(const CRynRecordSettings& settings);
    CRynNetworkSettings* GetNetworkSettings() const;
    bool SetNetworkSettings(const CRynNetworkSettings& settings);
    CRynSong* GetCurrentSong() const;
    // The open song's parts; the settings answer null without a song, the others need one.
    CRynSongSettings* GetCurrentSongSettings() const;
    CRynCreditSettings& GetCurrentCredits() const;
    CRynStaffSettings& GetCurrentStaffSettings() const;
    // The open song's master tempo (tenths of a beat per minute) or master volume.
    int32_t GetCurrentTempoOrVolume(bool tempo) const;
    int32_t GetCurrentSongReverb() const;
    // The song's lead-in ("Prefix") or control timing in ticks.
    int32_t GetCurrentTimingTicks(bool prefix) const;
    // The sound settings' "Action" switch: chords and scales sound after a selection or edit.
    bool GetSoundAction() const;

    // The kind tables, which a product may change; only the low byte of the kind counts.
    virtual bool KindIsValid(int32_t kind) const;
    virtual uint32_t KindTraits(int32_t kind) const;
    // The name of the class of the kind's range page; null for kinds without one.
    virtual const char* KindRangePageClass(int32_t kind) const;
    virtual const RynArrayClass* KindArrayClass(int32_t kind) const;
    static bool IsKindValid(int32_t kind);
    static const RynArrayClass* GetKindArrayClass(int32_t kind);

    // The chord (or scale) types in force: the open song's, else the settings' groups 201/202.
    CRynFormulaSettings* GetActiveFormulas(bool chords) const;
    // The instrument definition of that name, the default one for an unknown name or none.
    const CRynDefineDevice* FindInstrumentDefinition(const std::string& name) const;
    // The melodic (or drum) definition the MIDI settings name for the output device.
    const CRynDefineDevice* GetOutputDefinition(bool drums) const;
    // Fills the list with the names of the melodic (or drum) definitions; answers the count.
    int ListInstrumentDefinitions(std::vector<std::string>& names, bool drums) const;
    // The centre pitch of a part's range in the open song, 128 when it has none.
    uint8_t GetPartCentrePitch(uint16_t trackId) const;
    // The copy buttons of the chord and scale tools: image 5398, or string 10612 "Copy Scale" /
    // 10613 "Copy Chord".
    static uint32_t GetCopyFormulaLabel(bool scale, bool image);
    // Puts the pattern's type, when it is among the types in force, on the clipboard with the
    // pattern's root; nothing otherwise.
    void CopyFormulaToClipboard(bool scale, uint32_t pattern) const;
    // The open song's title as the document shows it, and whether it is protected or published;
    // false without a song. Each output may be null.
    bool GetSongCaption(std::string* text, bool* isProtected, bool* published) const;
    // Store a segment kind's view or definition and tell the windows (notices 53508, 53509).
    void SetSegmentView(uint16_t trackId, const RynSegmentView* view);
    void SetSegmentDefinition(uint16_t trackId, const CKepEventKernel* definition);

    // The tool commands 60032-60041: the installed runner shows the tool's dialog modally and
    // answers true (with test set it only answers whether it has that tool); false for any
    // other id, and for every id while no runner is installed.
    using ToolRunner = bool (*)(int command, bool test);
    static void SetToolRunner(ToolRunner runner);
    static bool CanRunTool(int command);
    static bool IsToolCommand(int command) { return command >= 60032 && command <= 60041; }
    bool RunTool(int command);

    // While set, the stream messages addressed to the main window (0x140A-0x140D) go to
    // this target instead of the view: a tool dialog that plays a stream of its own.
    void SetStreamSink(KepMessageTarget* sink) { streamSink_ = sink; }
    KepMessageTarget* GetStreamSink() const { return streamSink_; }
    // While set, the held keys the MIDI input hook reports (0x1410) go to this target: a
    // dialog that captures notes played on the keyboard.
    void SetInputSink(KepMessageTarget* sink) { inputSink_ = sink; }

    // Rescans the styles folder and has the song render its style parts again.
    void RefreshStyles();
    // The song's undo depth (general item 211), the flats of packaged songs (202) and the
    // chord and scale types (groups 201, 202) from the settings in force.
    void ApplySongOptions();

    // The bar term after the framework's placeholders: "#bar#" and "#Bar#" become the word the
    // "Bar/Measure Term" option (general item 210) chooses from string 10315.
    std::string ExpandPlaceholders(const std::string& text) const override;
    // Deactivation leaves the thru running when the MIDI settings ask to retain it.
    bool OnHelpMenuCommand(int id) override;
    void ShowWelcome() override;
    // A recent file while some window plays: that playback stops, and nothing is opened.
    bool OpenDocumentFile(const std::string& path) override;
    // The stream's and the audio monitor's messages for this instance's window go to its view.
    int64_t SendToWindow(KepWindow window, uint32_t message, uint64_t first, int64_t second) override;

    // The welcome box, while general item 213 asks for it; its choice is posted to the main window.
    void ShowWelcome(int value);

protected:
    // Opens the welcome box over the main window without waiting for it (nothing else runs
    // in the meantime that the box would block); EndWelcome takes its answer. False when it
    // could not be opened.
    virtual bool OpenWelcome(int value);
    // chosen: the box ended with OK and its command.
    void EndWelcome(bool chosen, int command, bool showAtStartup);

private:
    std::unique_ptr<CRynStyleManager> styles_;
    std::unique_ptr<CRynDefineManager> defines_;
    KepMessageTarget* streamSink_ = nullptr;
    KepMessageTarget* inputSink_ = nullptr;
};

// The running application object as the music layer's, or null.
CRynApp* GetRynApp();

// The welcome command, posted at start-up when no file was named.
inline constexpr int kRynCmdWelcome = 59115;
