#pragma once

namespace quirewell::testing {

// What both programs print after their version line, written out here so that a test sees the
// words a user reads.
inline constexpr char licenceNotice[] =
    "Copyright 2026 the Quirewell developers.\n"
    "Licensed under the GNU General Public License, version 3 or later (GPL-3.0-or-later);\n"
    "its text is in COPYING with the source, and at https://www.gnu.org/licenses/gpl-3.0.html.\n"
    "This is free software: you may share and change it under the licence's terms.\n"
    "There is no warranty, to the extent permitted by law.\n";

} // namespace quirewell::testing
