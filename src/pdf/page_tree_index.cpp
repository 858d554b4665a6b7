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
        // qpdf gives any node that is not of type /Pages that type, and any page that is not of
        // type /Page that one: repairs that change the objects it reads.
        if (!tree.getKey("/Type").isNameAndEquals("/Pages")) {
            return false;
        }
        QPDFObjectHandle kids = tree.getKey("/Kids");
        QPDFObjectHandle count = tree.getKey("/Count");
        if (!kids.isArray() || !count.isInteger()) {
            return false;
        }
        const int before = _index.pageCount();
        // A node that counts as many pages as it has kids nearly always holds pages only, but
        // may hold a node of one page, or an empty one, beside them. Its kids are looked at
        // without being parsed, and read only when they may be nodes, or pages qpdf repairs.
        // qpdf takes any kid without /Kids for a page.
        const bool likelyPages = count.getIntValue() == kids.getArrayNItems();
        for (QPDFObjectHandle kid : kids.aitems()) {
            if (!kid.isIndirect()) {
                return false;
            }
            const QPDFObjGen kidId = kid.getObjGen();
            if (likelyPages && _reader.isPlainPage(kidId)) {
                if (!page(kidId)) {
                    return false;
                }
                continue;
            }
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
        // qpdf takes a root with a /Parent for a page or node that is not the root, and walks
        // up from it.
        if (!root.isIndirect() || !root.isDictionary() || root.hasKey("/Parent")) {
            return std::nullopt;
        }
        PageTreeIndex index;
        PageTreeWalk walk(reader, index);
        if (!walk.node(root, root.getObjGen(), 0)) {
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
