#include "pdf/page_tree_index.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace quirewell {

namespace {

// The deepest tree read this way; deeper ones are left to qpdf.
constexpr int maxDepth = 64;

// Objects read one at a time: from an object stream, only the object's own bytes are parsed,
// never the stream's other objects.
class ObjectReader {
public:
    explicit ObjectReader(QPDF& pdf) : _pdf(pdf), _xref(pdf.getXRefTable()) {}

    // Throws when the object cannot be read.
    QPDFObjectHandle get(QPDFObjGen id) {
        const auto entry = _xref.find(id);
        if (entry == _xref.end() || entry->second.getType() != 2) {
            return _pdf.getObject(id);
        }
        const Packed& packed = stream(entry->second.getObjStreamNumber());
        const auto index = std::size_t(entry->second.getObjStreamIndex());
        if (index >= packed.objects.size() || packed.objects[index].first != id.getObj()) {
            throw std::runtime_error("object not where the cross-reference table puts it");
        }
        const std::size_t begin = packed.first + packed.objects[index].second;
        const std::size_t end = index + 1 < packed.objects.size()
                                    ? packed.first + packed.objects[index + 1].second
                                    : packed.data.size();
        if (begin > end || end > packed.data.size()) {
            throw std::runtime_error("object stream offsets out of order");
        }
        return QPDFObjectHandle::parse(&_pdf, packed.data.substr(begin, end - begin),
                                       "page tree object");
    }

private:
    struct Packed {
        std::string data;
        std::size_t first = 0;
        std::vector<std::pair<int, std::size_t>> objects; // number and offset after /First
    };

    const Packed& stream(int number) {
        if (const auto found = _streams.find(number); found != _streams.end()) {
            return found->second;
        }
        QPDFObjectHandle object = _pdf.getObject(number, 0);
        if (!object.isStream()) {
            throw std::runtime_error("not an object stream");
        }
        QPDFObjectHandle dict = object.getDict();
        QPDFObjectHandle count = dict.getKey("/N");
        QPDFObjectHandle first = dict.getKey("/First");
        if (!count.isInteger() || !first.isInteger() || count.getIntValue() < 0 ||
            first.getIntValue() < 0) {
            throw std::runtime_error("object stream without /N or /First");
        }
        Packed packed;
        const std::shared_ptr<Buffer> data = object.getStreamData(qpdf_dl_generalized);
        packed.data.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        packed.first = std::size_t(first.getIntValue());
        if (packed.first > packed.data.size()) {
            throw std::runtime_error("object stream shorter than its /First");
        }
        // The header: pairs of object number and offset, as plain integers.
        std::size_t at = 0;
        const auto integer = [&]() -> long long {
            while (at < packed.first && std::isspace(static_cast<unsigned char>(packed.data[at]))) {
                ++at;
            }
            long long value = 0;
            const std::size_t start = at;
            while (at < packed.first && std::isdigit(static_cast<unsigned char>(packed.data[at])) &&
                   value < (1LL << 40)) {
                value = value * 10 + (packed.data[at++] - '0');
            }
            if (at == start) {
                throw std::runtime_error("bad object stream header");
            }
            return value;
        };
        for (long long i = 0; i < count.getIntValue(); ++i) {
            const long long objectNumber = integer();
            const long long offset = integer();
            if (objectNumber > INT32_MAX ||
                (!packed.objects.empty() && std::size_t(offset) < packed.objects.back().second)) {
                throw std::runtime_error("bad object stream header");
            }
            packed.objects.emplace_back(int(objectNumber), std::size_t(offset));
        }
        return _streams.emplace(number, std::move(packed)).first->second;
    }

    QPDF& _pdf;
    std::map<QPDFObjGen, QPDFXRefEntry> _xref;
    std::unordered_map<int, Packed> _streams;
};

} // namespace

// Walks the tree depth first, in page order; any surprise gives up the whole index.
class PageTreeWalk {
public:
    PageTreeWalk(QPDF& pdf, PageTreeIndex& index) : _reader(pdf), _index(index) {}

    bool node(QPDFObjectHandle tree, QPDFObjGen id, int depth) {
        if (depth > maxDepth || !_nodes.insert(objectKey(id)).second) {
            return false;
        }
        QPDFObjectHandle kids = tree.getKey("/Kids");
        QPDFObjectHandle count = tree.getKey("/Count");
        if (!kids.isArray() || !count.isInteger()) {
            return false;
        }
        const int before = _index.pageCount();
        // A node that counts as many pages as it has kids holds only pages (a node below it
        // would hold at least one page more, or be empty and throw the count off elsewhere):
        // its pages are indexed without being read at all.
        if (count.getIntValue() == kids.getArrayNItems()) {
            for (QPDFObjectHandle kid : kids.aitems()) {
                if (!kid.isIndirect() || !page(kid.getObjGen())) {
                    return false;
                }
            }
            return true;
        }
        for (QPDFObjectHandle kid : kids.aitems()) {
            if (!kid.isIndirect()) {
                return false;
            }
            const QPDFObjGen kidId = kid.getObjGen();
            QPDFObjectHandle object = _reader.get(kidId);
            if (!object.isDictionary()) {
                return false;
            }
            if (object.hasKey("/Kids")) {
                if (!node(object, kidId, depth + 1)) {
                    return false;
                }
            } else if (!object.getKey("/Type").isNameAndEquals("/Page") || !page(kidId)) {
                return false;
            }
        }
        return _index.pageCount() - before == count.getIntValue();
    }

    // A page indexed unread that is also a node of the tree is a loop, or a node taken for a
    // page.
    bool pagesAreNoNodes() const {
        for (const QPDFObjGen id : _index._pages) {
            if (_nodes.contains(objectKey(id))) {
                return false;
            }
        }
        return true;
    }

private:
    bool page(QPDFObjGen id) {
        const int position = _index.pageCount();
        if (!_index._index.emplace(objectKey(id), position).second) {
            return false;
        }
        _index._pages.push_back(id);
        return true;
    }

    ObjectReader _reader;
    PageTreeIndex& _index;
    std::unordered_set<std::uint64_t> _nodes;
};

std::optional<PageTreeIndex> PageTreeIndex::read(QPDF& pdf) {
    try {
        QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
        if (!root.isIndirect() || !root.isDictionary()) {
            return std::nullopt;
        }
        PageTreeIndex index;
        PageTreeWalk walk(pdf, index);
        if (!walk.node(root, root.getObjGen(), 0) || !walk.pagesAreNoNodes()) {
            return std::nullopt;
        }
        return index;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PageTreeIndex PageTreeIndex::of(const std::vector<QPDFObjectHandle>& pages) {
    PageTreeIndex index;
    index._pages.reserve(pages.size());
    index._index.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        index._pages.push_back(pages[i].getObjGen());
        index._index.try_emplace(objectKey(pages[i].getObjGen()), int(i));
    }
    return index;
}

std::optional<int> PageTreeIndex::indexOf(QPDFObjGen page) const {
    const auto found = _index.find(objectKey(page));
    return found == _index.end() ? std::nullopt : std::optional<int>(found->second);
}

} // namespace quirewell
