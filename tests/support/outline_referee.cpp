#include "outline_referee.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace quirewell::testing {

namespace {

// Values compared at most per call, so that a fuzz input stays quick; the entries and what
// they hold are reached long before it in any real outline.
constexpr std::size_t kMaxComparisons = 200'000;
constexpr std::size_t kMaxEntries = 100'000;

const std::set<std::string> kLinks = {"/Parent", "/Prev", "/Next", "/First", "/Last", "/Count"};

std::unique_ptr<QPDF> open(const QByteArray& bytes) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("compared", bytes.constData(), std::size_t(bytes.size()));
    return pdf;
}

struct Entry {
    QPDFObjectHandle object;
    std::string place; // "2.1": the first child of the second top-level entry
    std::size_t children = 0;
    bool closed = false;
    // Whether the writer can write the entry into its own object again: one whose /Parent is
    // the node it hangs under, and no page (a page linked in as an entry stays a page).
    bool ownObject = false;
};

// The entries of a node's /First../Next chain; a loop ends it.
std::vector<QPDFObjectHandle> chainOf(QPDFObjectHandle node, std::set<QPDFObjGen>& seen) {
    std::vector<QPDFObjectHandle> chain;
    if (!node.isDictionary()) {
        return chain;
    }
    for (QPDFObjectHandle entry = node.getKey("/First"); entry.isDictionary();
         entry = entry.getKey("/Next")) {
        if (entry.isIndirect() && !seen.insert(entry.getObjGen()).second) {
            break;
        }
        chain.push_back(entry);
    }
    return chain;
}

// The outline in display order.
std::vector<Entry> entriesOf(QPDF& pdf) {
    std::vector<Entry> entries;
    std::set<QPDFObjGen> seen;
    std::set<QPDFObjGen> pages;
    for (const QPDFObjectHandle& page : pdf.getAllPages()) {
        pages.insert(page.getObjGen());
    }
    struct Pending {
        QPDFObjectHandle entry;
        std::string place;
        QPDFObjectHandle node;
    };
    std::vector<Pending> stack;
    const auto push = [&](const std::vector<QPDFObjectHandle>& chain, const std::string& parent,
                          QPDFObjectHandle node) {
        for (std::size_t i = chain.size(); i-- > 0;) {
            stack.push_back(
                {chain[i], parent + (parent.empty() ? "" : ".") + std::to_string(i + 1), node});
        }
    };
    QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
    push(chainOf(root, seen), "", root);
    while (!stack.empty() && entries.size() < kMaxEntries) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        const std::vector<QPDFObjectHandle> children = chainOf(pending.entry, seen);
        QPDFObjectHandle count = pending.entry.getKey("/Count");
        QPDFObjectHandle parent = pending.entry.getKey("/Parent");
        const bool ownObject = pending.entry.isIndirect() && pending.node.isIndirect() &&
                               parent.isIndirect() &&
                               parent.getObjGen() == pending.node.getObjGen() &&
                               !pages.contains(pending.entry.getObjGen());
        entries.push_back({pending.entry, pending.place, children.size(),
                           !children.empty() && count.isInteger() && count.getIntValue() < 0,
                           ownObject});
        push(children, pending.place, pending.entry);
    }
    return entries;
}

std::string named(QPDFObjectHandle value) {
    return value.isIndirect() ? value.getObjGen().unparse(' ') + " R" : value.unparseResolved();
}

class Comparison {
public:
    explicit Comparison(const std::set<QPDFObjGen>& originalEntries)
        : _originalEntries(originalEntries) {}

    // Pairs objects that stand for each other without comparing them.
    bool pair(QPDFObjectHandle original, QPDFObjectHandle written) {
        const auto [forward, added] = _forward.emplace(original.getObjGen(), written.getObjGen());
        const auto [backward, addedBack] =
            _backward.emplace(written.getObjGen(), original.getObjGen());
        return forward->second == written.getObjGen() && backward->second == original.getObjGen();
    }

    // Compares what keys() left to compare, and everything it leads to; the first difference,
    // or empty.
    std::string run() {
        while (!_pending.empty() && _compared < kMaxComparisons) {
            Pending next = std::move(_pending.back());
            _pending.pop_back();
            ++_compared;
            if (std::string difference = one(next); !difference.empty()) {
                return difference;
            }
        }
        return {};
    }

    // Compares the keys of two entries, the links left out; their values are compared by run().
    std::string entryKeys(QPDFObjectHandle original, QPDFObjectHandle written,
                          const std::string& place) {
        _steps.push_back({std::string::npos, "entry " + place});
        return keys(original, written, _steps.size() - 1, false);
    }

private:
    struct Pending {
        QPDFObjectHandle original;
        QPDFObjectHandle written;
        std::size_t step; // where the values stand, in _steps
    };
    // One step of the way from an entry to a value: a key, an index.
    struct Step {
        std::size_t parent;
        std::string label;
    };

    std::size_t step(std::size_t parent, std::string label) {
        _steps.push_back({parent, std::move(label)});
        return _steps.size() - 1;
    }

    // The way to a value, its middle left out when it is long (a chain of references).
    std::string where(std::size_t at) const {
        std::vector<const std::string*> labels;
        for (; at != std::string::npos; at = _steps[at].parent) {
            labels.push_back(&_steps[at].label);
        }
        std::string out;
        for (std::size_t i = labels.size(); i-- > 0;) {
            if (labels.size() > 12 && i == labels.size() - 7) {
                out += " ... " + std::to_string(labels.size() - 12) + " more ...";
                i = 5;
            }
            out += (out.empty() ? "" : " ") + *labels[i];
        }
        return out;
    }

    // Compares the keys of two dictionaries, the links left out where `links` is false; their
    // values are compared by run().
    std::string keys(QPDFObjectHandle original, QPDFObjectHandle written, std::size_t at,
                     bool links) {
        std::set<std::string> originalKeys = original.getKeys();
        std::set<std::string> writtenKeys = written.getKeys();
        if (!links) {
            for (const std::string& link : kLinks) {
                originalKeys.erase(link);
                writtenKeys.erase(link);
            }
        }
        if (originalKeys != writtenKeys) {
            std::string was;
            std::string is;
            for (const auto& key : originalKeys) {
                was += " " + key;
            }
            for (const auto& key : writtenKeys) {
                is += " " + key;
            }
            return where(at) + ": keys" + was + " became" + is;
        }
        for (const std::string& key : originalKeys) {
            _pending.push_back({original.getKey(key), written.getKey(key), step(at, key)});
        }
        return {};
    }

    std::string one(Pending p) {
        const auto here = [&] { return where(p.step); };
        if (p.original.isIndirect() != p.written.isIndirect()) {
            return here() + ": " + named(p.original) + " became " + named(p.written);
        }
        if (p.original.isIndirect()) {
            const bool first = _forward.count(p.original.getObjGen()) == 0;
            if (!pair(p.original, p.written)) {
                return here() + ": " + named(p.original) +
                       " became a reference to another object, " + named(p.written);
            }
            if (!first) {
                return {}; // compared where it was met first
            }
        }
        if (p.original.getTypeCode() != p.written.getTypeCode()) {
            return here() + ": " + p.original.getTypeName() + " became " + p.written.getTypeName();
        }
        if (p.original.isArray()) {
            if (p.original.getArrayNItems() != p.written.getArrayNItems()) {
                return here() + ": an array of " + std::to_string(p.original.getArrayNItems()) +
                       " became one of " + std::to_string(p.written.getArrayNItems());
            }
            for (int i = 0; i < p.original.getArrayNItems(); ++i) {
                _pending.push_back({p.original.getArrayItem(i), p.written.getArrayItem(i),
                                    step(p.step, "[" + std::to_string(i) + "]")});
            }
            return {};
        }
        if (p.original.isDictionary()) {
            // An entry or the root met as a value: its links are the writer's.
            const bool entry =
                p.original.isIndirect() && _originalEntries.count(p.original.getObjGen()) > 0;
            return keys(p.original, p.written, p.step, !entry);
        }
        if (p.original.isStream()) {
            // The writer may compress the data anew.
            QPDFObjectHandle originalDict = p.original.getDict().shallowCopy();
            QPDFObjectHandle writtenDict = p.written.getDict().shallowCopy();
            for (const char* key : {"/Length", "/Filter", "/DecodeParms"}) {
                originalDict.removeKey(key);
                writtenDict.removeKey(key);
            }
            if (data(p.original) != data(p.written)) {
                return here() + ": the stream's data changed";
            }
            return keys(originalDict, writtenDict, step(p.step, "(stream)"), true);
        }
        if (p.original.unparseResolved() != p.written.unparseResolved()) {
            return here() + ": " + p.original.unparseResolved() + " became " +
                   p.written.unparseResolved();
        }
        return {};
    }

    static std::string data(QPDFObjectHandle stream) {
        try {
            const auto buffer = stream.getStreamData(qpdf_dl_generalized);
            return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
        } catch (const std::exception&) {
            return "(cannot be decoded)";
        }
    }

    const std::set<QPDFObjGen>& _originalEntries;
    std::map<QPDFObjGen, QPDFObjGen> _forward;
    std::map<QPDFObjGen, QPDFObjGen> _backward;
    std::vector<Pending> _pending;
    std::vector<Step> _steps;
    std::size_t _compared = 0;
};

} // namespace

OutlineReferee::Verdict OutlineReferee::compare(const QByteArray& originalBytes,
                                                const QByteArray& writtenBytes, std::size_t from,
                                                Entries entries) {
    Verdict verdict;
    const auto original = open(originalBytes);
    const auto written = open(writtenBytes);
    const std::vector<Entry> was = entriesOf(*original);
    std::vector<Entry> is = entriesOf(*written);
    // The entries compared start at the top-level entry `from`.
    std::size_t start = 0;
    for (std::size_t top = 0; start < is.size(); ++start) {
        if (is[start].place.find('.') == std::string::npos && top++ == from) {
            break;
        }
    }
    // The outline's own objects, whose links are the writer's: the entries and the root.
    std::set<QPDFObjGen> originalEntries;
    if (QPDFObjectHandle root = original->getRoot().getKey("/Outlines"); root.isIndirect()) {
        originalEntries.insert(root.getObjGen());
    }
    for (const Entry& entry : was) {
        if (entry.object.isIndirect()) {
            originalEntries.insert(entry.object.getObjGen());
        }
    }
    Comparison comparison(originalEntries);
    // Pages stand for the pages at the same place: the writer leaves them as they are.
    const std::vector<QPDFObjectHandle> originalPages = original->getAllPages();
    const std::vector<QPDFObjectHandle> writtenPages = written->getAllPages();
    for (std::size_t i = 0; i < std::min(originalPages.size(), writtenPages.size()); ++i) {
        comparison.pair(originalPages[i], writtenPages[i]);
    }
    const auto differs = [&]() -> std::string {
        if (is.size() - start < was.size()) {
            return std::to_string(was.size()) + " entries became " +
                   std::to_string(is.size() - start);
        }
        for (std::size_t i = 0; i < was.size(); ++i) {
            Entry a = was[i];
            Entry b = is[start + i];
            const std::string where = "entry " + a.place;
            if (a.children != b.children) {
                return where + ": " + std::to_string(a.children) + " children became " +
                       std::to_string(b.children);
            }
            if (a.closed != b.closed) {
                return where + (a.closed ? ": closed became open" : ": open became closed");
            }
            if (entries == Entries::same && a.ownObject &&
                (a.object.isIndirect() != b.object.isIndirect() ||
                 (a.object.isIndirect() && !comparison.pair(a.object, b.object)))) {
                return where + ": the entry's object stands for another one";
            }
        }
        for (std::size_t i = 0; i < was.size(); ++i) {
            std::string difference =
                comparison.entryKeys(was[i].object, is[start + i].object, was[i].place);
            if (difference.empty()) {
                difference = comparison.run();
            }
            if (!difference.empty()) {
                return difference;
            }
        }
        return {};
    };
    try {
        verdict.difference = differs();
    } catch (const std::exception& e) {
        verdict.difference = std::string("qpdf failed while comparing: ") + e.what();
    }
    verdict.trusted = original->numWarnings() == 0 && written->numWarnings() == 0;
    return verdict;
}

} // namespace quirewell::testing
