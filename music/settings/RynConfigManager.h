#pragma once
#include "framework/settings/KepConfigManager.h"

#include <string>

class CRynFormulaSettings;
class CRynMidiSettings;
class CRynSoundSettings;
class CRynSegmentSettings;
class CRynExportSettings;
class CRynRecordSettings;
class CRynNetworkSettings;
class CRynStaffSettings;
class CRynFrameSettings;
class CRynBriefSettings;
class CKepEventKernel;
struct RynSegmentView;
struct RynExportOptions;

// The music layer's settings store: typed access to its groups, the setters that save and
// tell the other instances, and the report kinds of the music sheets.
class CRynConfigManager : public CKepConfigManager {
public:
    uint16_t PageGroupOf(uint16_t reportKind) const override;
    uint16_t FormatGroupOf(uint16_t reportKind) const override;
    uint16_t TitleGroupOf(uint16_t reportKind) const override;
    virtual uint16_t SheetGroupOf(uint16_t reportKind) const;

    // The chord types (group 201) or the scale types (202).
    CRynFormulaSettings* GetFormulaSettings(bool chords) const;
    CRynMidiSettings* GetMidiSettings() const;
    CRynSoundSettings* GetSoundSettings() const;
    CRynSegmentSettings* GetSegmentSettings() const;
    CRynExportSettings* GetExportSettings() const;
    CRynRecordSettings* GetRecordSettings() const;
    CRynNetworkSettings* GetNetworkSettings() const;
    CRynFrameSettings* GetFrameSettings() const;
    CRynBriefSettings* GetBriefSettings() const;
    CRynStaffSettings* GetStaffSettings() const;

    bool SetFormulaSettings(bool chords, const CRynFormulaSettings& settings);
    bool SetMidiSettings(const CRynMidiSettings& settings);
    bool SetSoundSettings(const CRynSoundSettings& settings);
    void SetSegmentView(uint16_t trackId, const RynSegmentView* view);
    void SetSegmentDefinition(uint16_t trackId, const CKepEventKernel* definition);
    void SetExportOptions(const std::string& songPath, const RynExportOptions& options);
    void SetRecordSettings(const CRynRecordSettings& settings);
    bool SetNetworkSettings(const CRynNetworkSettings& settings);
    void SetFrameSettings(const CRynFrameSettings& settings);
    void SetBriefSettings(const CRynBriefSettings& settings);
    void SetStaffSettings(const CRynStaffSettings& settings);

protected:
    // The network password comes from the Secret Service after the group is read.
    bool PostLoadFix(CKepSettings& settings, uint16_t id) override;
    // And goes there (or is forgotten there) whenever the group is saved.
    void AfterSaveGroup(uint16_t id, const CKepSettings& settings) override;
};
