#pragma once

#include <string>
#include <string_view>

namespace quirewell {

// Messages made fit to show a user, whoever wrote them: a library, or a hostile file whose bytes
// end up quoted in one.
class ReadableText {
public:
    // Bytes that are not UTF-8, and control characters, as \xHH: a message quoting a file must
    // not write raw bytes to a terminal or a log.
    static std::string escaped(std::string_view text);

    // A library's message without its internal tags ("[json.exception.parse_error.101] ") and
    // function names ("(getAllPages)"), escaped.
    static std::string message(std::string_view libraryMessage);

    // The number of UTF-8 bytes before the first one that does not belong to a well-formed
    // sequence; the whole size when every byte does.
    static std::size_t validUtf8Prefix(std::string_view text);

    // The sentence that agrees with the count, whole: `one` as it stands for 1, else `many`
    // with the count in place of "%1". counted(2, "1 bookmark leads ...", "%1 bookmarks
    // lead ...") is "2 bookmarks lead ...".
    static std::string counted(long long count, std::string_view one, std::string_view many);
};

} // namespace quirewell
