#include "pdf/name_tree_map.h"

#include "pdf/page_tree_index.h"

#include <exception>
#include <unordered_set>

namespace quirewell {

namespace {

// Deeper than any real tree: with a hundred names a node, four levels hold a hundred million.
constexpr int maxDepth = 32;

bool isPrintableAscii(const std::string& bytes) {
    for (const char c : bytes) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// A name's text as qpdf compares names: UTF-8. Printable ASCII, which nearly every name is,
// reads as itself.
std::string textOf(QPDFObjectHandle name) {
    std::string bytes = name.getStringValue();
    return isPrintableAscii(bytes) ? bytes : name.getUTF8Value();
}

class NameTreeWalk {
public:
    explicit NameTreeWalk(const NameTreeMap::Reader& readAlone) : _readAlone(readAlone) {}

    // Adds the names of the node's subtree to the map, in order; false at the first surprise.
    // `first` is set to the subtree's first name.
    bool node(QPDFObjectHandle at, int depth, bool isRoot, const std::string*& first) {
        if (depth > maxDepth || !at.isDictionary()) {
            return false;
        }
        const bool hasNames = at.hasKey("/Names");
        const bool hasKids = at.hasKey("/Kids");
        QPDFObjectHandle names = hasNames ? _readAlone(at.getKey("/Names")) : QPDFObjectHandle();
        QPDFObjectHandle kids = hasKids ? _readAlone(at.getKey("/Kids")) : QPDFObjectHandle();
        if ((hasNames && !names.isArray()) || (hasKids && !kids.isArray())) {
            return false;
        }
        const int nameCount = hasNames ? names.getArrayNItems() : 0;
        const int kidCount = hasKids ? kids.getArrayNItems() : 0;
        if (nameCount > 0 && kidCount > 0) {
            return false;
        }
        if (nameCount > 0) {
            return leaf(names, nameCount, first);
        }
        if (kidCount > 0) {
            return inner(kids, kidCount, depth, first);
        }
        // Only the root may be empty: qpdf takes an empty node below it for damage.
        return isRoot;
    }

    NameTreeMap::Map map;

private:
    bool leaf(QPDFObjectHandle names, int count, const std::string*& first) {
        if (count % 2 != 0) {
            return false;
        }
        for (int i = 0; i < count; i += 2) {
            QPDFObjectHandle key = names.getArrayItem(i);
            if (!key.isString()) {
                return false;
            }
            std::string text = textOf(key);
            if (_last != nullptr && text <= *_last) {
                return false;
            }
            // The map's keys stay where they are: the checks point at them.
            _last = &map.emplace(std::move(text), names.getArrayItem(i + 1)).first->first;
            if (first == nullptr) {
                first = _last;
            }
        }
        return true;
    }

    bool inner(QPDFObjectHandle kids, int count, int depth, const std::string*& first) {
        std::optional<std::string> lastHigh;
        for (int i = 0; i < count; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (!kid.isIndirect() || !_nodes.insert(objectKey(kid.getObjGen())).second) {
                return false;
            }
            QPDFObjectHandle node = _readAlone(kid);
            if (!node.isDictionary()) {
                return false;
            }
            QPDFObjectHandle limits = node.getKey("/Limits");
            if (!limits.isArray() || limits.getArrayNItems() < 2 ||
                !limits.getArrayItem(0).isString() || !limits.getArrayItem(1).isString()) {
                return false;
            }
            const std::string low = textOf(limits.getArrayItem(0));
            std::string high = textOf(limits.getArrayItem(1));
            // Ranges in order without overlap, so that a binary search over them lands on the
            // one kid that can hold a name, and each kid's names within its range.
            if (high < low || (lastHigh && low <= *lastHigh)) {
                return false;
            }
            lastHigh = std::move(high);
            const std::string* kidFirst = nullptr;
            if (!this->node(node, depth + 1, false, kidFirst) || kidFirst == nullptr ||
                *kidFirst < low || *_last > *lastHigh) {
                return false;
            }
            if (first == nullptr) {
                first = kidFirst;
            }
        }
        return true;
    }

    const NameTreeMap::Reader& _readAlone;
    std::unordered_set<std::uint64_t> _nodes;
    const std::string* _last = nullptr; // the last name added
};

} // namespace

std::string NameTreeMap::searchKey(const std::string& text) {
    return isPrintableAscii(text) ? text : QPDFObjectHandle::newUnicodeString(text).getUTF8Value();
}

std::optional<NameTreeMap::Map> NameTreeMap::read(QPDFObjectHandle root, const Reader& readAlone) {
    NameTreeWalk walk(readAlone);
    const std::string* first = nullptr;
    try {
        if (!walk.node(root, 0, true, first)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::move(walk.map);
}

} // namespace quirewell
