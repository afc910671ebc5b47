#pragma once

#include <string>
#include <string_view>

namespace tavori::win32 {

// The program keeps text in UTF-8; Windows takes and gives UTF-16. Invalid
// sequences become U+FFFD rather than failing, so a label never goes blank.
std::wstring to_utf16(std::string_view utf8);
std::string to_utf8(std::wstring_view utf16);

}  // namespace tavori::win32
