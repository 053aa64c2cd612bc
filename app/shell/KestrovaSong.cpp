#include "app/shell/KestrovaSong.h"

#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"

CKestrovaSong::CKestrovaSong(bool interactive)
    : CKepDoc(interactive)
{
}

void CKestrovaSong::OnDocumentReplaced()
{
}

void CKestrovaSong::WriteContents(CKepArchive& archive)
{
    if (type_.empty()) {
        archive.SetHeader("vrs", 0, VrxGetBuildWord(), VrxGetProductName(VrxGetProductCode(), false), "", 0);
    } else {
        archive.SetHeader(type_, subtype_, version_, creator_, author_, encrypt_);
    }
    for (const auto& [name, map] : sections_)
        archive.AddSection(name, map);
}

int CKestrovaSong::ReadContents(CKepArchive& archive, int)
{
    type_ = archive.GetType();
    subtype_ = archive.GetSubtype();
    version_ = archive.GetVersion();
    creator_ = archive.GetCreator();
    author_ = archive.GetAuthor();
    encrypt_ = archive.GetEncrypt();
    sections_.clear();
    for (int i = 0; i < archive.GetSectionCount(); ++i)
        sections_.emplace_back(archive.GetSectionName(i), archive.GetSectionMap(i));
    return 0;
}

int CKestrovaSong::GetTypeNames(std::string& typeName, std::string& extension) const
{
    const bool style = type_ == "vry";
    typeName = style ? "Style" : "Song";
    extension = style ? "vry" : "vrs";
    return style ? 1 : 0;
}

std::vector<KepFileFilter> CKestrovaSong::GetFileFilter(int& folderId, std::string& typeName, bool) const
{
    std::string extension;
    const int index = GetTypeNames(typeName, extension);
    const std::vector<KepFileFilter> filters{{10309, 201}, {10415, 202}, {6251, 0}};
    folderId = filters[static_cast<size_t>(index)].folderId;
    return filters;
}

void CKestrovaSong::DeleteContents()
{
    CKepDoc::DeleteContents();
    type_.clear();
    subtype_ = 0;
    version_ = 0;
    creator_.clear();
    author_.clear();
    encrypt_ = 0;
    sections_.clear();
}
