#pragma once
#include "framework/document/KepDoc.h"
#include "framework/foundation/KepStringMap.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The program's song document as the main window uses it: a song file's header and every
// section of it, kept as read and written back unchanged, so that nothing in a song is lost
// on the way through the window. A new song is an empty song file.
class CKestrovaSong : public CKepDoc {
public:
    explicit CKestrovaSong(bool interactive);

    void OnDocumentReplaced() override;
    void WriteContents(CKepArchive& archive) override;
    int ReadContents(CKepArchive& archive, int progressSpan) override;
    int GetTypeNames(std::string& typeName, std::string& extension) const override;
    std::vector<KepFileFilter> GetFileFilter(int& folderId, std::string& typeName, bool forOpen) const override;
    void DeleteContents() override;

    int GetSectionCount() const { return static_cast<int>(sections_.size()); }

private:
    std::string type_;
    uint16_t subtype_ = 0;
    uint16_t version_ = 0;
    std::string creator_;
    std::string author_;
    uint32_t encrypt_ = 0;
    std::vector<std::pair<std::string, KepStringMap>> sections_;
};
