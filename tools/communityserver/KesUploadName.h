#pragma once
#include <string>
#include <string_view>

// The name an uploaded song is stored under, from the file name its form gave: the part after
// any folder (old browsers send a whole path). Empty, which refuses the upload, for a name
// with a control character, an empty or hidden name, or one longer than 200 bytes.
std::string KesUploadName(std::string_view sent);
