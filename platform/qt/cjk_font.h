#pragma once

namespace tavori::qt {

// Makes a Simplified Chinese font the application's font, at the size the
// desktop gives its own (GNOME's 11 points, Plasma's 10), so the window reads
// like every other program of the desktop; the window grows where its content
// needs more room than it asks for. Left to fontconfig's fallback, Han
// characters may come out in a Japanese face.
void use_simplified_chinese_font();

}  // namespace tavori::qt
