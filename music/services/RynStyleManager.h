#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRynFormulaSettings;
class CKepMidiStream;
class CRynSegmentArray;
class CRynSongSettings;
class CRynStaffSettings;
class CRynStyle;
struct KepSettingsClass;
struct RynRefexClass;
struct RynPartRecord;
struct RynStyleContext;

// The program's library of styles: the sorted names of the style files in the styles
// folder, and the styles loaded from them on first use. A style is loaded by its file in
// that folder, and only by a plain name, so a name read from a song file cannot reach
// another file. Every loaded style makes its settings and its section refex from the
// classes the product gives the library. Styles are
// handed out with shared ownership: a refresh that reloads or drops a style leaves every
// holder of the old one a valid style.
class CRynStyleManager {
public:
    CRynStyleManager(const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
                     const RynRefexClass& refexClass, std::string folder);
    virtual ~CRynStyleManager();
    CRynStyleManager(const CRynStyleManager&) = delete;
    CRynStyleManager& operator=(const CRynStyleManager&) = delete;

    const std::string& GetFolder() const { return m_folder; }
    // The styles folder changed in the options; the next scan or refresh reads the new one.
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    int32_t GetListVersion() const { return m_listVersion; }
    // The scales a style without a scale track may take from its chords: the seven modes
    // of the major, melodic minor and harmonic minor scales.
    const CRynFormulaSettings& GetScaleCandidates() const { return *m_scaleCandidates; }

    // Name list.
    void ScanStyles();
    int GetStyleCount() const { return int(m_names.size()); }
    // Empty text outside the list.
    std::string GetStyleName(int index) const;
    // The index of the name (exact comparison), INT32_MIN when it is not listed.
    int FindStyleName(std::string_view name) const;
    // The listed name, else the first name, else empty text.
    std::string GetValidStyleName(const char* name) const;
    void FillStyleList(std::vector<int32_t>& indices, std::vector<std::string>& texts, bool withNone) const;
    // Copies the list when the stamp differs from the list version; true when it copied.
    bool SyncStyleList(int32_t& stamp, std::vector<std::string>& list) const;

    // Told the name of a style and the message id of its load problem (6280 unreadable,
    // 6281 not a style, 6282 unknown cipher, 6283 damaged) the first time a version of its
    // file fails to load.
    using ProblemReporter = std::function<void(const std::string& name, int messageId)>;
    void SetProblemReporter(ProblemReporter reporter) { m_reporter = std::move(reporter); }
    // The load problem of the style's file as it is, 0 when it loaded or was not tried.
    int GetLoadProblem(const std::string& name) const;
    // The user chose the style: a file that failed is read, and its problem told, again.
    void ForgetLoadProblem(const std::string& name) { m_failures.erase(name); }

    // Cache.
    bool LoadStyle(const std::string& name);
    // A null or empty name unloads every style.
    void UnloadStyle(const char* name);
    std::shared_ptr<const CRynStyle> GetStyle(const std::string& name);
    bool IsLoaded(const std::string& name) const { return m_cache.count(name) != 0; }
    // Rescans the folder, reloads styles whose file changed and drops those whose file is
    // gone; true when any cached style was reloaded or dropped.
    bool Refresh();

    // Questions about a named style; each loads the style when needed.
    const RynPartRecord* FindStylePart(const std::string& name, uint8_t slot, int32_t kind);
    const CRynSongSettings* GetStyleSongSettings(const std::string& name);
    const CRynStaffSettings* GetStyleStaffSettings(const std::string& name);
    uint16_t GetCommonSubstyles(const std::vector<std::string>& names);
    // Compiles a preview of the style, or of its part matching the record, into the stream;
    // false when the style cannot be had or does not compile.
    bool CompileStylePart(CKepMidiStream& stream, const std::string& name, const RynPartRecord* part, int32_t substyle);
    // Refills a styled part's rendering: one segment per cell of the part's own track.
    void RenderStylePart(CRynSegmentArray& rendering, const RynStyleContext& context, int32_t pickupBars);

    // Sections render their autostyle cells through the style manager they are given.
    static void InstallAutostyleRenderer();

private:
    // A file that failed to load, known by its time and size so that it is not read again
    // until it changes.
    struct LoadFailure {
        int messageId = 0;
        int64_t time = 0;
        int64_t size = -1;
    };

    std::string PathOf(const std::string& name) const;
    bool FailLoad(const std::string& name, const std::string& path, int messageId);
    bool IsKnownFailure(const std::string& name) const;

    const KepSettingsClass& m_songSettingsClass;
    const KepSettingsClass& m_staffSettingsClass;
    const RynRefexClass& m_refexClass;
    std::string m_folder;
    std::unique_ptr<CRynFormulaSettings> m_scaleCandidates;
    int32_t m_listVersion = 0;
    std::vector<std::string> m_names;
    std::map<std::string, std::shared_ptr<const CRynStyle>> m_cache;
    std::map<std::string, LoadFailure> m_failures;
    ProblemReporter m_reporter;
};
