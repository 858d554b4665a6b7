#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace quirewell {

// Every name of a name tree with its value, keyed by the name's UTF-8 text as qpdf compares
// them. qpdf's search (QPDFNameTreeObjectHelper) parses the object streams of every node it
// passes; this reads each node through `readAlone`, which may parse it out of its stream alone.
class NameTreeMap {
public:
    using Map = std::unordered_map<std::string, QPDFObjectHandle>;
    using Reader = std::function<QPDFObjectHandle(QPDFObjectHandle)>;

    // None unless the tree is one that qpdf's binary search reads without a repair and finds
    // every name of: each node holds either names or kids, every kid is an indirect dictionary
    // whose /Limits hold its names, the kids' ranges and all names are in strictly increasing
    // order, no node is met twice. Anything else is left to qpdf.
    static std::optional<Map> read(QPDFObjectHandle root, const Reader& readAlone);
    // The key that qpdf's search (QPDFNameTreeObjectHelper::findObject) looks up a name given
    // as text by: text that is not UTF-8, such as the bytes of a name, is first made a PDF
    // string as qpdf makes it, with U+FFFD for what does not decode.
    static std::string searchKey(const std::string& text);
};

} // namespace quirewell
