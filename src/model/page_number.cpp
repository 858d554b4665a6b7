/*
 * Reads typed text in one left-to-right scan: sign, optional hex prefix, then digits, where the
 * first foreign character rejects the whole text. Parsing knows nothing of the page count, so a
 * parsed number still has to go through clamp before it names a page.
 */
#include "model/page_number.h"

#include "model/outline_item.h"

#include <algorithm>
#include <climits>

namespace quirewell {

std::optional<int> PageNumber::parse(const QString& text) {
    const QString t = OutlineItem::trimTitle(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    int base = 10;
    // A lone "0" stays decimal, while "0x" with nothing behind it reaches the end check below and
    // is no number.
    if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == t.size()) {
        return std::nullopt;
    }
    // Accumulates up to just past the int range, then stays there.
    constexpr long long limit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        // Capping at every step keeps the product inside long long however many digits follow. The
        // cap is one past INT_MAX so that "-2147483648" still comes out exactly.
        value = std::min(limit, value * base + digit);
    }
    if (negative) {
        return int(std::max(-value, static_cast<long long>(INT_MIN)));
    }
    return int(std::min(value, static_cast<long long>(INT_MAX)));
}

bool PageNumber::isBlank(const QString& text) {
    return OutlineItem::isBlankTitle(text);
}

int PageNumber::clamp(int page, int pageCount) {
    // std::clamp needs its upper bound not to be below the lower, hence the inner max: with 0
    // pages the result is 1.
    return std::clamp(page, 1, std::max(1, pageCount));
}

} // namespace quirewell
