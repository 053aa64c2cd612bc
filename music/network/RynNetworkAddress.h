#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Fills the "%s" and "%d" fields of a community address format in order; every value but
// the base address (the first) is percent-encoded.
std::string RynFillAddress(std::string_view format, std::initializer_list<std::string_view> values);

// Hands an address to the desktop's web browser.
void RynOpenOutside(const std::string& address);
// Another opener in place of the desktop's (tests); null restores it.
void RynSetOutsideOpener(std::function<void(const std::string&)> opener);
