#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace quirewell::testing {

// One outline entry as a file wrote it: every key but the links, in PDF syntax, where {pN}
// stands for a reference to page N, {pages} for the page tree, {se} for the document's
// structure element and {oN} for the Nth of the objects given beside the entries.
struct RawEntry {
    std::string keys; // "/Title (A) /Dest [{p1} /Fit] /C [1 0 0]"
    std::vector<RawEntry> children;
};

// PDFs whose outlines hold exactly the entries given, to see what reading and an unedited save
// make of any entry a file can hold.
class RawOutlinePdf {
public:
    // Five letter-size pages, a catalog /Dests dictionary (/chap1 on page 3, /script as
    // << /D [page 1 /Fit] >>), a /Names /Dests tree ((sec.2) on page 5), a structure element
    // {se} titled "Heading", and an outline of the entries, each linked with /Parent, /Prev,
    // /Next, /First, /Last and a /Count its keys do not give. A /JS whose value is "stream"
    // is a stream holding the script "app.alert('long script');".
    // Each of `objects` is an indirect object of the file, in the same syntax: "[{o2} /Fit]".
    static QByteArray build(const std::vector<RawEntry>& entries,
                            const std::vector<std::string>& objects = {});

    // Every entry of the file's outline, one line each, two spaces a level: its keys but the
    // links, sorted, each value resolved: pages as pN, the structure element as se (and a copy
    // of it as such), a stream as its data, a string as (text) when it is printable ASCII and as
    // <hex bytes> otherwise; " closed" when the entry has a negative /Count.
    static std::string describe(const QByteArray& pdf);
};

} // namespace quirewell::testing
