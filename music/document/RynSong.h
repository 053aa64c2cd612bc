#pragma once
#include "framework/document/KepDoc.h"
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "music/song/RynCell.h"
#include "music/song/RynSectionRefex.h"

class CKepMidiMap;
class CKepValueMap;
class CRynCreditSettings;
class CRynPartSheet;
class CRynSegmentArray;
class CRynSongDialogs;
class CRynFormulaSettings;
class CRynSection;
class CRynSectionArray;
class CRynSectionRefex;
class CRynSongSettings;
class CRynStaffSettings;
class CRynStyleManager;
class CRynUndoManager;
class CRynUndoTransact;
struct RynPartContext;
struct RynPartRecord;

// Change notices the song sends to the main window.
inline constexpr int kRynNoticeSongStructure = 53510;
inline constexpr int kRynNoticeContentsReplaced = 53511;
inline constexpr int kRynNoticePartRecord = 53512;
inline constexpr int kRynNoticePartMute = 53513;
inline constexpr int kRynNoticeRenderings = 53516;
inline constexpr int kRynNoticeCredits = 53517;
inline constexpr int kRynNoticePanLevel = 53520;
inline constexpr int kRynNoticeMasterValue = 53521;
inline constexpr int kRynNoticeStaffChanged = 53523;
inline constexpr int kRynNoticeStaffSame = 53524;
inline constexpr int kRynCommandSongProtection = 59915;
inline constexpr int kRynMsgConvertToStyle = 10605;
inline constexpr int kRynCommandPartSheetApply = 49411;

// The Transpose record of the adjust sheet.
struct RynSongTranspose {
    uint16_t operation = 1;
    uint16_t partId = 0; // 0 for every part the operation applies to
    bool fromBar = false; // set when the range does not start at the first bar
    int32_t endBar = 0;
    int32_t semitones = 0;
};

// One track of a track list: a part and the cells it now holds.
struct RynTrackEntry {
    uint16_t partId = 0;
    const CRynSegmentArray* cells = nullptr;
};

// What the package wizard chose for a packaged copy of the song.
struct RynPackageOptions {
    std::string title; // empty keeps the title
    bool detachStyles = false;
    bool joinSegments = false;
    bool fixNoteNames = false;
    bool optimizeVelocities = false;
    uint32_t protectionFlags = 0;
    std::string password;
    uint32_t publisher = 0;
};

// The song document: a song or a style with its settings, credits, staff settings, chord
// and scale type sets, sections and undo history, read from and written to song and style
// files. Edits and saves pass the song's protection first.
class CRynSong : public CKepDoc {
public:
    // The product names the classes of the song settings, staff settings and section refex
    // it uses.
    CRynSong(bool interactive, const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
             const RynRefexClass& refexClass = CRynSectionRefex::ThisClass());
    ~CRynSong() override;

    // The application's chord and scale type sets (groups 201 and 202) that songs merge
    // with; until the application installs them the standard types stand in.
    static void SetApplicationFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales);
    static void SetStyleManager(CRynStyleManager* manager);
    // Whether a style name is in the styles folder's list; the application installs the style
    // library's answer. Without one, opening a song reports no unknown styles.
    using StyleNameCheck = std::function<bool(const std::string&)>;
    static void SetStyleNameCheck(StyleNameCheck check);
    // Runs once an interactive document has been saved as a style, so that the application
    // can list the new or changed style and tell its other instances.
    using StyleSaved = std::function<void()>;
    static void SetStyleSavedHandler(StyleSaved handler);
    // The wizards and dialogs the song commands show; null answers Cancel to each.
    static void SetDialogs(CRynSongDialogs* dialogs);
    static CRynSongDialogs* GetDialogs();
    // Compiling and writing lie above the document: the export layer installs Export Song.
    using SongExporter = std::function<void(CRynSong& song, uint16_t sectionId, int32_t firstBar, int32_t lastBar)>;
    static void SetSongExporter(SongExporter exporter);

    bool IsStyle() const;
    bool IsProtected() const;
    bool IsPublished() const;
    CRynUndoManager& GetUndoManager() const { return *m_undo; }
    CRynSection* FindSection(uint16_t sectionId) const;
    CRynSongSettings& GetSongSettings() const { return *m_songSettings; }
    CRynCreditSettings& GetCredits() const { return *m_credits; }
    CRynStaffSettings& GetStaffSettings() const { return *m_staffSettings; }
    CRynFormulaSettings& GetActiveFormulas(bool chords) const { return chords ? *m_activeChords : *m_activeScales; }
    CRynFormulaSettings& GetSongFormulas(bool chords) const { return chords ? *m_songChords : *m_songScales; }
    CRynSectionArray& GetSections() const { return *m_sections; }
    const std::string& GetLoadReport() const { return m_loadReport; }
    bool IsPartMuted(uint16_t partId) const;
    void SetUndoDepth(int32_t depth);

    // True when the action may go on; a protected interactive song says why not.
    bool CheckEditAllowed(uint32_t mask, bool offerDetails);
    // True when the password removes the protection: a stored check, or an old plain value.
    bool CheckProtectionPassword(std::string_view password) const;
    bool UpdateFormulaSets();
    void SetSongFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales);
    void RefreshRenderings();

    // The document's file sequences.
    bool OnNewDocument() override;
    bool OnOpenDocument(std::string_view path) override;
    // Opening a file as an untitled copy (a downloaded song) reports like opening it.
    bool OpenFromFile(CPlatformFile& file, std::string_view name) override;
    bool DoFileSave() override;
    bool DoSaveAs(std::string_view path) override;
    bool IsModified() const override;
    bool SetModifiedFlag(bool modified) override;
    bool SaveModified() override;
    // The credits' title: Save As of a new song proposes it as the file name.
    std::string GetDefaultName() const override;
    std::string GetDisplayName(std::string_view text) const override;
    std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool forOpen) const override;
    int GetTypeNames(std::string& typeName, std::string& extension) const override;
    void DeleteContents() override;
    void OnDocumentReplaced() override;
    void WriteContents(CKepArchive& archive) override;
    // Saving under the other file type converts between song and style first.
    bool WriteToFile(CPlatformFile& file, std::string_view path, std::string_view extension) override;
    void ConvertSongStyle(bool toStyle);
    int ReadContents(CKepArchive& archive, int progressSpan) override;

    // Song-level edits; each records into the open undo transaction, marks the song
    // modified and sends its notice.
    void ToggleMute(uint16_t partId);
    void SetPartPanOrLevel(uint16_t partId, bool pan, uint16_t value);
    void SetMasterValue(bool tempo, uint16_t value);
    bool ToggleMetronome();
    void ReplacePart(uint16_t partId, const RynPartRecord& record);
    void SetStaffSettings(const CRynStaffSettings& staff);
    // Marks the notes the part (or the part that follows it) sounds across the song, leaving
    // out one segment of one section when its index is valid there.
    void CollectPartNotes(CKepMidiMap& notes, uint16_t partId, uint16_t sectionId, int32_t segment) const;
    // Widens the part's range to hold the notes; true when the part changed.
    bool WidenPartRange(uint16_t partId, const CKepMidiMap& notes);
    // Widens the ranges of the listed parts to the notes their cells sound; the cell ranges
    // of the tracks whose part changed.
    RynCellRange WidenTrackRanges(const std::vector<RynTrackEntry>& tracks, uint16_t sectionId);
    // The part ranges and the song key of a transposition; the events are the caller's.
    void TransposeSong(const RynSongTranspose& transpose);
    // True when applied; each asks its wizard or dialog first.
    bool ExchangeTracks();
    bool ConvertMeter();
    // Gives the part (or, with the Apply To Each Track flag clear, every part) a style.
    void ChangeStyle(uint16_t partId, const char* styleName, uint16_t styleFlags, bool plain, bool repeat);
    bool HasStyleContent(uint16_t partId) const;
    // Replays a stored transaction; the undo manager collects its reverse.
    void ApplyUndo(const CRynUndoTransact* transaction);
    // Undo (or redo) of the top transaction; false when there is none.
    bool Undo(bool undo);

    void WriteArchive(CKepArchive& archive);
    // A packaged copy of the song written into the file; the open song does not change.
    bool WriteToMemory(CPlatformFile& file, const RynPackageOptions& options);
    // The black keys named with flats (general item 202), for packaging with fixed note names.
    static void SetFlatsMask(uint16_t mask);
    // Removes the protection once its owner has given the password: one undoable step.
    void RemoveProtection();
    // Takes what the import wizard made: its section, its song settings and the file's texts.
    bool ApplyImport(const CRynSection& section, const CRynSongSettings& settings, std::string_view title,
        std::string_view copyright, std::string_view comments);
    // The song commands; each shows its wizard or dialog and does nothing on Cancel.
    // The product's song properties sheet; every concrete song class brings its own.
    virtual void OnSongSetup();
    void ImportMidi();
    // The section (0 for the first) and bar span (INT32_MIN for none) the view has chosen.
    void ExportSong(uint16_t sectionId, int32_t firstBar, int32_t lastBar);
    void PackageSong();
    // Song Protection: the protection dialog for a protected song; true when it was removed.
    virtual bool ShowProtection();
    void SetupPart(uint16_t partId, int page, int option, uint32_t sheetFlags);
    void GetPartContext(RynPartContext& context, uint16_t partId) const;
    // The part sheet's Apply (command 49411).
    void OnPartSheetApply();
    // 0 when the song now holds the file, 6281 for another file type, 6283 for any problem
    // (the first one is in the load-problem record); a failed read changes nothing.
    // A loaded style may leave out its "Staff" chunk (optionalStaff); a song or style opened
    // as the document may not.
    int ReadArchive(const CKepArchive& archive, int progressStart, bool optionalStaff = false);

protected:
    // Whether this product keeps songs of that many section descriptors; a file whose song it
    // does not keep is refused before anything changes.
    virtual bool AcceptsSectionCount(int count) const;
    void SendNotice(int notice, bool post = false) const;
    // Records the song's chord or scale types for undo: the set with the unused types the
    // last rebuild put aside, so that undo takes away types the step added as well.
    void RecordFormulaSet(bool chords);
    void PostOpenReport();

private:
    std::string KindWord() const;
    void AnnounceSavedStyle() const;
    void UpdateFormulaSet(bool chords, bool& ok);
    void RefreshAllSections();
    bool VerifyStyleBeforeSave(const std::string& path);
    void RevoiceAllSections(uint16_t chordTrackId);

    const KepSettingsClass& m_songSettingsClass;
    const KepSettingsClass& m_staffSettingsClass;
    const RynRefexClass& m_refexClass;
    std::unique_ptr<CRynSectionRefex> m_refex;
    std::unique_ptr<CRynUndoManager> m_undo;
    std::unique_ptr<CRynSongSettings> m_songSettings;
    std::unique_ptr<CRynCreditSettings> m_credits;
    std::unique_ptr<CRynStaffSettings> m_staffSettings;
    std::unique_ptr<CRynFormulaSettings> m_songChords;
    std::unique_ptr<CRynFormulaSettings> m_songScales;
    std::unique_ptr<CRynSectionArray> m_sections;
    std::string m_loadReport;
    std::unique_ptr<CRynFormulaSettings> m_activeChords;
    std::unique_ptr<CRynFormulaSettings> m_activeScales;
    std::unique_ptr<CRynFormulaSettings> m_spareChords;
    std::unique_ptr<CRynFormulaSettings> m_spareScales;
    int32_t m_undoDepth = 20;
    CRynPartSheet* m_partSheet = nullptr;
};
