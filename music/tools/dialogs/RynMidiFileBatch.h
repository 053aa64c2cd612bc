#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The MIDI file batches of the developer tools over a folder (and its subfolders): checking
// that every MIDI file reads, and finding the files that hold (or lack) events of a status,
// optionally with a first value. Each batch writes its log text.
class CRynMidiFileBatch {
public:
    static constexpr uint8_t kAnyValue = 128;
    enum Mode { kValidate = 1, kSeek = 2 };

    // "SSSS" (a status in hexadecimal) or "SSSS VV" (and a value byte); the status must be
    // one a MIDI event kind has. False for any other term.
    static bool ParseSeekTerm(const std::string& term, uint16_t& status, uint8_t& value);
    // Whether the file reads as a MIDI file and its tracks decode.
    static bool ValidateMidiFile(const std::string& path);
    // The events of the file with the status (and value); 0 when the file does not read.
    static int CountMatchingEvents(const std::string& path, uint16_t status, uint8_t value);

    void SetFolder(const std::string& folder, bool includeSubfolders);
    void SetSeek(uint16_t status, uint8_t value, bool invert);
    // Runs a batch and answers the whole log; progress hears each file's path, then "".
    std::string Run(Mode mode, const std::string& term, const std::function<void(const std::string&)>& progress);

    int GetScanned() const { return scanned_; }
    int GetInvalid() const { return invalid_; }
    int GetFound() const { return found_; }

private:
    void ScanFolder(const std::string& folder, std::string& log,
        const std::function<void(const std::string&)>& progress);

    std::string folder_;
    bool subfolders_ = true;
    Mode mode_ = kValidate;
    uint16_t status_ = 0;
    uint8_t value_ = kAnyValue;
    bool invert_ = false;
    int scanned_ = 0;
    int invalid_ = 0;
    int found_ = 0;
};
