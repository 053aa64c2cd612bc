/*
 * Puts real windows behind the CRynSongDialogs interface, so song commands can ask for input
 * without knowing the dialog classes. Apart from HasDialog and CreatePartSheet, each method shows
 * at most one modal dialog and returns whether it was accepted, with the answers in its reference
 * arguments. The parent window and the two kept wizards are the state that calls share.
 */
#pragma once
#include "music/document/RynSongDialogs.h"

// Forward declarations suffice for the unique_ptr members as long as the destructor is defined
// where both classes are complete.
class CRynExchangeSheet;
class CRynImportSheet;

class QWidget;

// The song commands' wizards and dialogs as the program shows them.
class CRynSongDialogSet : public CRynSongDialogs {
public:
    // Dialogs open over the parent (the main window), or on their own without one.
    explicit CRynSongDialogSet(QWidget* parent = nullptr);
    ~CRynSongDialogSet() override;

    bool ConvertMeter(const RynMeterDialogState& state, RynMeterChoice& choice) override;
    bool VerifyStyle(const std::string& path, const CRynSectionArray& sections) override;
    bool ImportMidi(const std::string& path, const KepSettingsClass& settingsClass, RynImportChoice& choice) override;
    bool ExchangeTracks(const CRynSection& section, const CRynSongSettings& settings, const std::string& fileTitle,
                        RynExchangeChoice& choice) override;
    bool PackageSong(const RynPackageState& state, RynPackageOptions& options) override;
    bool ShowProtection(CRynSong& song, const std::string& kindWord) override;
    // The bars and options are read as presets and replaced on success, so callers that need the
    // old values must copy them first.
    bool ExportSong(RynExportOptions& options, const CRynSection& section, int32_t& firstBar, int32_t& lastBar,
                    int32_t gain) override;
    bool RenderAudio(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                     const RynExportOptions& options, int32_t& gain) override;

    // The song editing dialogs (RynSongDialogSetEdits.cpp).
    bool HasDialog(int command) const override;
    bool InsertBars(const RynBarsRequest& request, RynInsertBarsChoice& choice) override;
    bool DeleteBars(const RynBarsRequest& request, RynDeleteBarsChoice& choice) override;
    // The return value tells of OK alone; whether the bar keeps a marker is in choice.present.
    bool SectionMarker(const RynMarkerRequest& request, CKepEventKernel& marker, RynMarkerChoice& choice) override;
    bool ChangeTempoOrVolume(const RynChangeRequest& request, RynChangeChoice& choice) override;
    bool GoToLocation(const RynGotoRequest& request, int32_t& bar) override;
    bool SelectRange(const RynBarSpanSetup& span, const std::string& trackName, bool allTracks,
                     RynRangeChoice& choice) override;
    bool ChangeStyle(const RynStyleChangeRequest& request, RynStyleChangeChoice& choice) override;
    bool Adjust(int command, uint16_t trackId, bool singleTrack, const CRynSection& section,
                const RynBarSpanSetup& span, RynAdjustParams& params) override;
    bool AdjustEvents(uint16_t trackId, const CRynSegment& segment, const std::vector<int32_t>& selection,
                      int32_t gridDivisor, RynAdjustParams& params) override;
    // The sheet is returned without being shown, and the caller owns it.
    std::unique_ptr<CRynPartSheet> CreatePartSheet(uint32_t sheetFlags) override;
    bool SetupPartCopy(const RynPartContext& context, const CKepMidiMap& notes, CKepEventKernel& range,
                       CKepEventState& setup, const RynPartSheetPlace& place) override;
    bool PasteStyle(const RynPasteStyleRequest& request, RynPasteStyleChoice& choice) override;
    bool PasteChoices(CRynPasteClipData& paste, const CRynSongSettings& settings) override;

private:
    // Not owned; may be null.
    QWidget* m_parent;
    // The last import wizard: what it made stays valid until the next import.
    std::unique_ptr<CRynImportSheet> m_import;
    // Holds the last exchange wizard, and with it the section given out, until the next exchange
    // starts.
    std::unique_ptr<CRynExchangeSheet> m_exchange;
};
