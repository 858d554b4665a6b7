/*
 * Cleans text for display, with one UTF-8 decoder step under both the prefix check and the
 * escaping. A library message is first cut to a bounded length, then stripped of tags and function
 * names, and escaped last, so whatever bytes the earlier steps leave are still made printable.
 * Choosing between singular and plural sentences is separate and does no escaping.
 */
#include "model/readable_text.h"

#include <cctype>
#include <cstdint>

namespace quirewell {

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, or 0 when there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(std::string_view text) {
    // Reads byte 0 unchecked, so the text must not be empty; both callers loop only while bytes
    // remain.
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // Only the second byte has a range that depends on the lead. After E0 it starts at A0 and
    // after F0 at 90, which shuts out overlong forms; after ED it stops at 9F, before the
    // surrogates, and after F4 at 8F, the end of Unicode. C0 and C1 could only begin overlong
    // forms and fall through to 0.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size test comes first because it guards the reads of the later bytes.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::size_t ReadableText::validUtf8Prefix(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequenceLength(text.substr(at));
        if (length == 0) {
            return at;
        }
        at += length;
    }
    return at;
}

std::string ReadableText::escaped(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::uint8_t c = std::uint8_t(text[at]);
        const std::size_t length = sequenceLength(text.substr(at));
        // Just one byte is escaped before decoding starts again, so a broken sequence does not
        // swallow good text after it: E2 followed by "(" becomes "\xE2(".
        if (length == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string ReadableText::message(std::string_view libraryMessage) {
    // Long enough for any real message; a library quoting a huge token from a file is cut.
    constexpr std::size_t longest = 1000;
    // The cut may split a UTF-8 sequence; its leftover bytes then come out as \xHH.
    std::string text(libraryMessage.substr(0, longest));
    for (std::size_t at = text.find("[json.exception."); at != std::string::npos;
         at = text.find("[json.exception.", at)) {
        const std::size_t end = text.find(']', at);
        if (end == std::string::npos) {
            break;
        }
        // One space after the tag goes with it. The text behind moves up to `at`, so the next
        // search starts there again.
        text.erase(at, end + 1 - at + (end + 1 < text.size() && text[end + 1] == ' ' ? 1 : 0));
    }
    // A function name in parentheses: lower-case letters, then camel case.
    for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        std::size_t end = at + 1;
        // A capital after the first letter marks the name: "(getAllPages)" goes, while "(offset)"
        // and "(see above)" stay.
        bool upper = false;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) {
            upper = upper || (end > at + 1 && std::isupper(static_cast<unsigned char>(text[end])));
            ++end;
        }
        if (upper && end < text.size() && text[end] == ')' &&
            std::islower(static_cast<unsigned char>(text[at + 1]))) {
            // Taking the space in front as well turns "failed (getAllPages): x" into "failed: x".
            const std::size_t from = at > 0 && text[at - 1] == ' ' ? at - 1 : at;
            text.erase(from, end + 1 - from);
            at = from == 0 ? 0 : from - 1;
        }
    }
    std::string out = escaped(text);
    if (libraryMessage.size() > longest) {
        out += "...";
    }
    return out;
}

std::string ReadableText::counted(long long count, std::string_view one, std::string_view many) {
    if (count == 1) {
        return std::string(one);
    }
    std::string sentence(many);
    // Only the first "%1" is replaced, and a sentence without one is returned unchanged.
    if (const std::size_t at = sentence.find("%1"); at != std::string::npos) {
        sentence.replace(at, 2, std::to_string(count));
    }
    return sentence;
}

} // namespace quirewell
