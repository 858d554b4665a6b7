/*
 * Checks how typed text becomes a page number and how a number is brought into a document. These
 * are separate steps: parsing lets 0 and negative numbers through, and clamping moves them to a
 * page from 1 up to the page count.
 */
#include "model/page_number.h"

#include <gtest/gtest.h>

#include <climits>

namespace quirewell {
namespace {

TEST(PageNumber, ReadsSignedDecimalAndHexadecimalIntegers) {
    struct Case {
        const char16_t* text;
        std::optional<int> page;
    };
    // Too many digits give the nearest int instead of no result. Leading zeros do not mean octal,
    // and a sign or "0x" alone is no number.
    const Case cases[] = {
        {u"12", 12},
        {u"  7 ", 7},
        {u"\u00A07\u3000", 7},
        {u"+3", 3},
        {u"-3", -3},
        {u"0", 0},
        {u"0x1A", 26},
        {u"0X1a", 26},
        {u"-0x10", -16},
        {u"007", 7},
        {u"99999999999999999999", INT_MAX},
        {u"-99999999999999999999", INT_MIN},
        {u"12a", {}},
        {u"", {}},
        {u"   ", {}},
        {u"0x", {}},
        {u"+", {}},
        {u"1 2", {}},
        {u"1.0", {}},
        {u"0x1G", {}},
        {u"\u0663", {}}, // an Arabic-Indic digit
        {u"--1", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PageNumber::parse(text), c.page) << text.toStdString();
    }
}

TEST(PageNumber, ClampsToTheDocument) {
    EXPECT_EQ(PageNumber::clamp(0, 12), 1);
    EXPECT_EQ(PageNumber::clamp(13, 12), 12);
    // With no pages the lower bound wins, so the result is still 1.
    EXPECT_EQ(PageNumber::clamp(5, 0), 1);
    EXPECT_EQ(PageNumber::clamp(INT_MIN, 12), 1);
}

} // namespace
} // namespace quirewell
