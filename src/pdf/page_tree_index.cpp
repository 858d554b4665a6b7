#include "pdf/page_tree_index.h"

#include "pdf/object_reader.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <unordered_set>

namespace quirewell {

namespace {

// The deepest tree read this way; deeper ones are left to qpdf.
constexpr int maxDepth = 64;

} // namespace

// Walks the tree depth first, in page order; any surprise gives up the whole index.
class PageTreeWalk {
public:
    PageTreeWalk(ObjectReader& reader, PageTreeIndex& index) : _reader(reader), _index(index) {}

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

    ObjectReader& _reader;
    PageTreeIndex& _index;
    std::unordered_set<std::uint64_t> _nodes;
};

std::optional<PageTreeIndex> PageTreeIndex::read(QPDF& pdf, ObjectReader& reader) {
    try {
        QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
        if (!root.isIndirect() || !root.isDictionary()) {
            return std::nullopt;
        }
        PageTreeIndex index;
        PageTreeWalk walk(reader, index);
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
