/*
 * Checks how text from outside is made fit to show. Escaping writes control characters and bytes
 * that are not UTF-8 as \xNN and keeps the rest; messages are escaped too, lose a library's tag or
 * function name, and are cut when long.
 */
#include "model/readable_text.h"

#include <gtest/gtest.h>

namespace quirewell {
namespace {

TEST(ReadableText, EscapesWhatIsNotUtf8AndControlCharacters) {
    // The last text is given its length of 8, since a C string would end at the zero byte after
    // "a".
    const std::pair<std::string, std::string> cases[] = {
        {"Café ✓ 𝄞", "Café ✓ 𝄞"},
        {"caf\xE9", "caf\\xE9"},                      // Latin-1
        {"\xC0\xAF", "\\xC0\\xAF"},                   // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xE2\x9C", "\\xE2\\x9C"},                   // cut short
        {std::string("a\0b\x1B[2J\x7F", 8), "a\\x00b\\x1B[2J\\x7F"},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(ReadableText::escaped(text), escaped) << escaped;
    }
    // \xE9 opens a three-byte sequence that "z" cannot continue, so only "ab" counts.
    EXPECT_EQ(ReadableText::validUtf8Prefix("ab\xE9z"), 2u);
}

TEST(ReadableText, MessagesLoseLibraryTagsAndFunctionNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"[json.exception.out_of_range.406] number overflow parsing '1e999'",
         "number overflow parsing '1e999'"},
        {"Loop detected in /Pages structure (getAllPages)", "Loop detected in /Pages structure"},
        {"kept as written (3 problems) (see above)", "kept as written (3 problems) (see above)"},
        {"last read: '\"caf\xE9'", "last read: '\"caf\\xE9'"},
    };
    for (const auto& [message, readable] : cases) {
        EXPECT_EQ(ReadableText::message(message), readable);
    }
    // The dots come on top of the 1000 characters kept.
    EXPECT_EQ(ReadableText::message(std::string(5000, 'x')), std::string(1000, 'x') + "...");
}

} // namespace
} // namespace quirewell
