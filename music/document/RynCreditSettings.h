#pragma once
#include "framework/settings/KepSettings.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CKepEventKernel;

// One numbered credit: who wrote the music or the lyrics, the arrangement, the copyright.
struct CRynCredit {
    uint16_t number = 0;
    std::string label; // at most 16 characters when read from a file
    std::string text; // at most 40 characters
};

// Standard credit numbers.
inline constexpr uint16_t kRynCreditMusic = 10;
inline constexpr uint16_t kRynCreditLyrics = 20;
inline constexpr uint16_t kRynCreditArrangement = 30;
inline constexpr uint16_t kRynCreditCopyright = 40;

// The credits of a song or style: its title, comments and numbered credits. Reads and writes
// the "Credits" section of song and style files and builds the texts other parts derive from
// them: the file header's author line, the credit lines of printed sheets, the credit meta
// events of an exported MIDI file and the ID3 version 1 tag of exported compressed audio.
class CRynCreditSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynCreditSettings)
public:
    CRynCreditSettings() = default;
    ~CRynCreditSettings() override;

    void ResetDefaults() override { SetDefaults(); }
    void SetDefaults();
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;
    void WriteToMap(KepStringMap& map) const override;
    // False (load problem 501) when "ShowComments" or a credit number is not a number.
    bool ReadFromMap(const KepStringMap& map) override;

    const std::string& GetTitle() const { return m_title; }
    void SetTitle(std::string_view title) { m_title = title; }
    const std::string& GetComments() const { return m_comments; }
    void SetComments(std::string_view comments) { m_comments = comments; }
    bool GetShowComments() const { return m_showComments; }
    void SetShowComments(bool show) { m_showComments = show; }

    const CRynCredit* FindCredit(uint16_t number) const;
    bool HasCredit(uint16_t number) const { return FindCredit(number) != nullptr; }
    std::string GetCreditText(uint16_t number) const;
    std::string GetStoredLabel(uint16_t number) const;
    bool IsCreditFilled(uint16_t number) const { return !GetCreditText(number).empty(); }
    // The numbers of all credits in ascending order; their count.
    int GetCreditNumbers(std::vector<uint16_t>& numbers) const;
    void AddCredit(uint16_t number, std::string_view label, std::string_view text);
    // Cuts the text to 40 characters; a new credit takes the label of its number.
    void SetCreditText(uint16_t number, std::string_view text);
    void RemoveAllCredits() { m_credits.clear(); }

    void SetCopyrightYear();
    void SetImportedCredits(std::string_view title, std::string_view copyright, std::string_view comments);
    bool IsComplete(bool lyricsRequired) const;
    std::string GetAuthorLine() const;
    void GetCreditLines(std::vector<std::string>& lines, bool withLyrics) const;
    std::string GetCreditSummary(bool copyrightInstead, bool withLyrics) const;
    int GetLineCount() const;
    void MakeCreditEvent(int line, CKepEventKernel& record) const;
    // The 128-byte ID3 version 1 tag.
    void MakeId3Tag(std::vector<uint8_t>& tag, std::string_view fallbackTitle) const;

private:
    std::string MusicName() const;
    std::string LyricsName() const;

    std::string m_title;
    std::string m_comments;
    bool m_showComments = false;
    std::map<uint16_t, CRynCredit> m_credits;
};

// The standard label of 10, 20, 30 or 40; "Credit%d" for another number with the fallback,
// else empty.
std::string GetCreditLabel(uint16_t number, bool withFallback);
