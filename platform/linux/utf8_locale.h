#pragma once

namespace tavori::linux_desktop {

// Qt reads and writes text as UTF-8 and complains on standard error when the
// locale's character set is another one, as for root on a bare console or
// under an empty environment (the "C" locale). Before the toolkit starts,
// gives such a process the C.UTF-8 character set for LC_CTYPE, keeping what
// the environment chose for the other categories. A UTF-8 locale, the usual
// one of a desktop session, is left as it is.
void ensure_utf8_locale();

}  // namespace tavori::linux_desktop
