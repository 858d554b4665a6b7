#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>

namespace quirewell::testing {

// Two files' outlines compared entry by entry through qpdf alone, with nothing of ours in
// between: what a save kept of the entries it was given.
class OutlineReferee {
public:
    struct Verdict {
        // False when qpdf had to repair either file while comparing: what it reads then
        // depends on the order of reading, and says nothing about the save.
        bool trusted = true;
        std::string difference; // empty when the entries are alike
    };

    // Whether the entries of `original`'s outline stand in `written`'s, in the same tree, from
    // its top-level entry `from` on: every key but the links the writer makes (/Parent, /Prev,
    // /Next, /First, /Last, /Count) as it was, and each closed entry closed. Values are alike
    // when direct ones are equal and indirect ones still indirect and pointing at the same
    // object: each object of the original stands for one object of the written file and the
    // other way round, starting with the pages and, unless they are `copies` (entries written
    // after the ones they were read from, which stay), the entries themselves. Entries of
    // `written` after those compared are not looked at.
    enum class Entries { same, copies };
    static Verdict compare(const QByteArray& original, const QByteArray& written,
                           std::size_t from = 0, Entries entries = Entries::same);
};

} // namespace quirewell::testing
