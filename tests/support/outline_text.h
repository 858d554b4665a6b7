#pragma once

#include "model/outline_item.h"

#include <string>
#include <string_view>

namespace quirewell::testing {

// Trees written as indented text, one item a line, two spaces a level:
//
//     Intro @1
//       Part A @2
//       Part B
//
// " @N" at the end of a line is the page. A title that is empty, has white space at either
// end, or could be misread is written in double quotes, with \" \\ \n and \t escaped.
OutlineList parseOutline(std::string_view text);
std::string printOutline(const OutlineList& items);
std::string printOutline(const OutlineItemPtr& item);
// One item's own line, without indentation, children or line break.
std::string outlineLine(const OutlineItem& item);

// The first item of that title in display order, or none.
OutlineItemPtr findItem(const OutlineList& items, const QString& title);

// An edited form of the baseline, whose items tell which baseline item each came from, as the
// editor's items do (the baseline's items need their origins): "X<-Y" is X, from the item titled
// Y; a title the baseline has comes from its first item of that title not taken yet; any other
// title is new.
OutlineList parseEditedOutline(const OutlineList& baseline, std::string_view text);

// The printed form of a tree written as text, so expectations need not match its layout.
std::string canonicalOutline(std::string_view text);

} // namespace quirewell::testing
