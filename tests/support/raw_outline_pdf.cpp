/*
 * Turns outline entries written as PDF syntax into a whole file in memory, and turns a file's
 * outline back into lines of text that a test can compare. Building goes from what is referred to
 * towards what refers: pages, structure element and numbered objects exist first, then the named
 * destinations, then the entries, whose marks become object references. Describing parses the
 * bytes afresh and replaces object numbers by stable words, so files numbered differently can give
 * the same text.
 */
#include "raw_outline_pdf.h"

#include "pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace quirewell::testing {

namespace {

// Left out of a description because the order and indentation of its lines already show the links;
// of /Count only the sign is reported.
const std::set<std::string> kLinks = {"/Parent", "/Prev", "/Next", "/First", "/Last", "/Count"};

// A parenthesis or backslash also sends the whole string to hex, so the literal form needs no
// escapes: "A(" gives <4128>, and an empty string gives ().
std::string shown(const std::string& bytes) {
    bool printable = true;
    for (const char c : bytes) {
        printable = printable && c >= 0x20 && c <= 0x7E && c != '(' && c != ')' && c != '\\';
    }
    if (printable) {
        return "(" + bytes + ")";
    }
    static const char* const hex = "0123456789ABCDEF";
    std::string out = "<";
    for (const char c : bytes) {
        out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += hex[static_cast<unsigned char>(c) & 0xF];
    }
    return out + ">";
}

} // namespace

QByteArray RawOutlinePdf::build(const std::vector<RawEntry>& entries,
                                const std::vector<std::string>& objects) {
    PdfBuilder builder;
    builder.addPages(5);
    QPDF& pdf = builder.qpdf();
    const auto pages = pdf.getAllPages();
    QPDFObjectHandle structure = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /StructElem /S /H1 /T (Heading) >>"));
    QPDFObjectHandle treeRoot =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /StructTreeRoot >>"));
    treeRoot.replaceKey("/K", structure);
    structure.replaceKey("/P", treeRoot);
    pdf.getRoot().replaceKey("/StructTreeRoot", treeRoot);
    // The objects exist before any of them is parsed, so that they can refer to each other.
    std::vector<QPDFObjectHandle> made;
    made.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The null holds an object number that {oN} can name at once; replaceObject later fills in
        // the value under the same number.
        made.push_back(pdf.makeIndirectObject(QPDFObjectHandle::newNull()));
    }
    const std::string tree = pdf.getRoot().getKey("/Pages").getObjGen().unparse(' ') + " R";
    const auto reference = [](QPDFObjectHandle object) {
        return object.getObjGen().unparse(' ') + " R";
    };
    // One pass over the text: a file may give tens of thousands of marks.
    const auto parse = [&](const std::string& text) {
        // In "[{p2} /Fit]" the mark lies between offsets 1 and 4, page 2 is pages.at(1), and
        // copying resumes at offset 5. Text after the last complete mark is copied as it stands,
        // an unclosed brace included.
        std::string out;
        out.reserve(text.size());
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t open = text.find('{', at);
            const std::size_t close = text.find('}', open);
            if (open == std::string::npos || close == std::string::npos) {
                out.append(text, at, std::string::npos);
                break;
            }
            out.append(text, at, open - at);
            const std::string mark = text.substr(open + 1, close - open - 1);
            // Whole words are tested before prefixes: "pages" also starts with p, and stoul would
            // throw on "ages".
            if (mark == "se") {
                out += reference(structure);
            } else if (mark == "pages") {
                out += tree;
            } else if (mark.size() > 1 && (mark[0] == 'p' || mark[0] == 'o')) {
                const std::size_t n = std::stoul(mark.substr(1));
                // Marks count from 1, so {p6} throws with five pages, and so does {p0}, whose
                // index wraps round to a huge value.
                out += reference(mark[0] == 'p' ? pages.at(n - 1) : made.at(n - 1));
            } else {
                throw std::invalid_argument("unknown mark {" + mark + "}");
            }
            at = close + 1;
        }
        // The parser needs the document to resolve the "N G R" references just written into the
        // text.
        return QPDFObjectHandle::parse(&pdf, out);
    };
    for (std::size_t i = 0; i < objects.size(); ++i) {
        pdf.replaceObject(made[i].getObjGen(), parse(objects[i]));
    }
    pdf.getRoot().replaceKey(
        "/Dests", parse("<< /chap1 [{p3} /XYZ 10 20 null] /script << /D [{p1} /Fit] >> >>"));
    pdf.getRoot().replaceKey("/Names",
                             parse("<< /Dests << /Names [(sec.2) [{p5} /FitV 30]] >> >>"));
    // A script long enough to be kept in a stream, as real files do.
    QPDFObjectHandle script = QPDFObjectHandle::newStream(&pdf, "app.alert('long script');");
    QPDFObjectHandle root =
        pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    std::function<int(QPDFObjectHandle, const std::vector<RawEntry>&)> add =
        [&](QPDFObjectHandle parent, const std::vector<RawEntry>& list) {
            QPDFObjectHandle previous;
            int count = 0;
            for (const RawEntry& e : list) {
                // The entry must be indirect before it is linked, since its siblings, children and
                // parent refer to it by number.
                QPDFObjectHandle entry = pdf.makeIndirectObject(parse("<< " + e.keys + " >>"));
                QPDFObjectHandle action = entry.getKey("/A");
                if (action.isDictionary() && action.getKey("/JS").isNameAndEquals("/stream")) {
                    // The handle shares the entry's dictionary, so the change reaches the entry
                    // without putting /A back.
                    action.replaceKey("/JS", script);
                }
                entry.replaceKey("/Parent", parent);
                if (previous.isInitialized()) {
                    previous.replaceKey("/Next", entry);
                    entry.replaceKey("/Prev", previous);
                } else {
                    parent.replaceKey("/First", entry);
                }
                parent.replaceKey("/Last", entry);
                const int below = add(entry, e.children);
                // A /Count in the entry's own keys wins, even a wrong one. With two leaf children
                // and no /Count, the entry gets 2 and adds 3 to its parent's count; with /Count -2
                // it is closed and adds only 1.
                if (!entry.hasKey("/Count") && below > 0) {
                    entry.replaceKey("/Count", QPDFObjectHandle::newInteger(below));
                }
                QPDFObjectHandle entryCount = entry.getKey("/Count");
                count += 1 + (entryCount.isInteger() && entryCount.getIntValue() > 0 ? below : 0);
                previous = entry;
            }
            return count;
        };
    root.replaceKey("/Count", QPDFObjectHandle::newInteger(add(root, entries)));
    pdf.getRoot().replaceKey("/Outlines", root);
    return builder.build();
}

std::string RawOutlinePdf::describe(const QByteArray& bytes) {
    QPDF pdf;
    // Set before parsing, as damaged input can already raise warnings there.
    pdf.setSuppressWarnings(true);
    // QPDF reads from this buffer without copying it, so the bytes must outlive the QPDF object.
    pdf.processMemoryFile("described", bytes.constData(), std::size_t(bytes.size()));
    std::map<QPDFObjGen, int> pages;
    for (auto& page : pdf.getAllPages()) {
        pages.emplace(page.getObjGen(), int(pages.size()) + 1);
    }
    QPDFObjectHandle element = pdf.getRoot().getKey("/StructTreeRoot").getKey("/K");
    std::function<std::string(QPDFObjectHandle, int)> text = [&](QPDFObjectHandle o, int depth) {
        // Pages and the structure element are named before anything is expanded; their /Parent and
        // /P keys would otherwise pull in whole trees.
        if (o.isIndirect() && pages.count(o.getObjGen()) > 0) {
            return "p" + std::to_string(pages[o.getObjGen()]);
        }
        if (o.isIndirect() && element.isIndirect() && o.getObjGen() == element.getObjGen()) {
            return std::string("se");
        }
        if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/StructElem")) {
            return std::string("a copy of se");
        }
        // Objects may refer to each other in a circle, so nesting is cut off here.
        if (depth > 8) {
            return std::string("...");
        }
        if (o.isStream()) {
            // Decoded data, so that a stream reads the same whether or not a writer compressed it.
            const auto data = o.getStreamData(qpdf_dl_generalized);
            return "stream" + shown(std::string(reinterpret_cast<const char*>(data->getBuffer()),
                                                data->getSize()));
        }
        if (o.isString()) {
            return shown(o.getStringValue());
        }
        if (o.isArray()) {
            std::string out = "[";
            for (auto& item : o.getArrayAsVector()) {
                out += (out.size() > 1 ? " " : "") + text(item, depth + 1);
            }
            return out + "]";
        }
        if (o.isDictionary()) {
            std::string out = "<<";
            for (const auto& key : o.getKeys()) {
                out += " " + key + " " + text(o.getKey(key), depth + 1);
            }
            return out + " >>";
        }
        return o.unparseResolved();
    };
    std::string out;
    std::function<void(QPDFObjectHandle, int)> walk = [&](QPDFObjectHandle node, int level) {
        int guard = 0;
        // A /Next chain that loops back on itself ends after 9,999 entries.
        for (QPDFObjectHandle e = node.getKey("/First"); e.isDictionary() && ++guard < 10'000;
             e = e.getKey("/Next")) {
            out += std::string(std::size_t(level) * 2, ' ') + "-";
            for (const auto& key : e.getKeys()) {
                if (kLinks.count(key) == 0) {
                    out += " " + key + " " + text(e.getKey(key), 0);
                }
            }
            QPDFObjectHandle count = e.getKey("/Count");
            if (count.isInteger() && count.getIntValue() < 0) {
                out += " closed";
            }
            out += "\n";
            walk(e, level + 1);
        }
    };
    walk(pdf.getRoot().getKey("/Outlines"), 0);
    return out;
}

} // namespace quirewell::testing
