#pragma once
#include <string>

// A song's protection password is only ever held and written as a salted check. An older file
// may carry the password in plain text: it becomes a check as soon as it is read, and again
// on every write, so no copy of a song (file, package, upload) can carry the plain text.
// When no check can be made the plain text is dropped rather than kept.
void RynHashPlainPassword(std::string& password);
