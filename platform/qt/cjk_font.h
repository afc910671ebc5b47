#pragma once

namespace tavori::qt {

// Makes a Simplified Chinese font at 9 points the application's font. Left to
// fontconfig's fallback, Han characters may come out in a Japanese face; left
// to the desktop's size, the content may not fit the window's fixed size.
void use_simplified_chinese_font();

}  // namespace tavori::qt
