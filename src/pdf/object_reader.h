#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quirewell {

// Objects read one at a time. qpdf resolves an object packed in an object stream by parsing the
// whole stream, with every other object in it; this parses only the object's own bytes. For such
// an object it returns a copy, not the document's object, whose references still lead into the
// document; any other object is the document's own. Only for documents that opened without
// repairs, whose cross-reference table can be trusted.
class ObjectReader {
public:
    explicit ObjectReader(QPDF& pdf);

    // Throws when the object cannot be read.
    QPDFObjectHandle get(QPDFObjGen id);

private:
    struct Packed {
        std::string data;
        std::size_t first = 0;
        std::vector<std::pair<int, std::size_t>> objects; // number and offset after /First
    };

    const Packed& stream(int number);

    QPDF& _pdf;
    std::map<QPDFObjGen, QPDFXRefEntry> _xref;
    std::unordered_map<int, Packed> _streams;
};

} // namespace quirewell
