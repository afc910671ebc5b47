#pragma once

namespace tavori::qt {

// Makes a Simplified Chinese font the application's font when one is
// installed. Left to fontconfig's fallback, Han characters may come out in a
// Japanese face, or not at all.
void prefer_simplified_chinese_font();

}  // namespace tavori::qt
