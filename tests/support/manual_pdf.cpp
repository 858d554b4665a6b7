/*
 * Builds a manual-like PDF object by object with qpdf. The pages come first, then the tree over
 * them, then the outline, whose entries collect named destinations on the way; these are sorted
 * into a name tree at the end. Headings on the pages are worked out ahead by the same numbering as
 * the outline, so the two loops have to stay in step.
 */
#include "manual_pdf.h"

#include "pdf_builder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <string>
#include <vector>

namespace quirewell::testing {

namespace {

using Handle = QPDFObjectHandle;

Handle name(const char* text) {
    return Handle::newName(text);
}

// Groups the nodes under new /Pages nodes, kidsPerNode at a time, up to one root.
Handle pageTree(QPDF& pdf, std::vector<Handle> level, int kidsPerNode) {
    // The body runs at least once, so even a single page gets a /Pages node above it. With 3 kids
    // per node, 40 pages give 14 nodes, then 5, then 2, then the root. `level` must not be empty,
    // and `kidsPerNode` must be at least 2, or the levels would never shrink to one.
    do {
        std::vector<Handle> parents;
        for (std::size_t first = 0; first < level.size(); first += std::size_t(kidsPerNode)) {
            Handle node = pdf.makeIndirectObject(Handle::newDictionary());
            node.replaceKey("/Type", name("/Pages"));
            Handle kids = Handle::newArray();
            long long count = 0;
            const std::size_t end = std::min(level.size(), first + std::size_t(kidsPerNode));
            for (std::size_t i = first; i < end; ++i) {
                kids.appendItem(level[i]);
                level[i].replaceKey("/Parent", node);
                // /Count is the number of pages below a node, not of its kids: a page adds 1, an
                // inner node adds its own count, which is already final because the tree grows
                // from the bottom up. For 40 pages by threes the second level holds 9, 9, 9, 9 and
                // 4.
                count += level[i].getKey("/Type").isNameAndEquals("/Pages")
                             ? level[i].getKey("/Count").getIntValue()
                             : 1;
            }
            node.replaceKey("/Kids", kids);
            node.replaceKey("/Count", Handle::newInteger(count));
            parents.push_back(node);
        }
        level = std::move(parents);
    } while (level.size() > 1);
    return level.front();
}

// A name tree of leaves of 32 names under one root, with the /Limits readers use to search it.
Handle nameTree(QPDF& pdf, const std::vector<std::pair<std::string, Handle>>& sorted) {
    Handle kids = Handle::newArray();
    // 1,500 names make 47 leaves, the last with 28. `sorted` must really be in order, since the
    // first and last name of each leaf become its /Limits.
    for (std::size_t first = 0; first < sorted.size(); first += 32) {
        const std::size_t end = std::min(sorted.size(), first + 32);
        Handle names = Handle::newArray();
        for (std::size_t i = first; i < end; ++i) {
            names.appendItem(Handle::newString(sorted[i].first));
            names.appendItem(sorted[i].second);
        }
        Handle leaf = Handle::newDictionary();
        leaf.replaceKey("/Names", names);
        leaf.replaceKey("/Limits", Handle::newArray({Handle::newString(sorted[first].first),
                                                     Handle::newString(sorted[end - 1].first)}));
        kids.appendItem(pdf.makeIndirectObject(leaf));
    }
    Handle root = Handle::newDictionary();
    root.replaceKey("/Kids", kids);
    return pdf.makeIndirectObject(root);
}

} // namespace

ManualShape smallManual(bool objectStreams) {
    ManualShape shape;
    shape.pages = 40;
    shape.bookmarks = 30;
    shape.kidsPerNode = 3;
    shape.linesPerPage = 2;
    shape.linksPerPage = 2;
    shape.objectStreams = objectStreams;
    return shape;
}

QByteArray manualPdf(const ManualShape& shape) {
    QPDF pdf;
    pdf.emptyPDF();
    Handle font = Handle::newDictionary();
    font.replaceKey("/Type", name("/Font"));
    font.replaceKey("/Subtype", name("/Type1"));
    font.replaceKey("/BaseFont", name("/Helvetica"));
    Handle resources = Handle::newDictionary();
    Handle fonts = Handle::newDictionary();
    fonts.replaceKey("/F1", pdf.makeIndirectObject(font));
    Handle bold = Handle::newDictionary();
    bold.replaceKey("/Type", name("/Font"));
    bold.replaceKey("/Subtype", name("/Type1"));
    bold.replaceKey("/BaseFont", name("/Helvetica-Bold"));
    fonts.replaceKey("/F2", pdf.makeIndirectObject(bold));
    resources.replaceKey("/Font", fonts);

    // The titles the outline below gives, by page: chapters of nine sections.
    std::vector<std::vector<std::pair<std::string, bool>>> headingsOn(std::size_t(shape.pages));
    // A chapter and its sections take ten indexes: 0 is "1 Chapter", 9 is "1.9 Section" and 10 is
    // "2 Chapter". Both the titles and the page formula must match those of the outline below, or
    // a heading would stand on another page than its bookmark leads to.
    for (int index = 0, chapter = 1; index < shape.bookmarks; ++chapter) {
        for (int s = 0; s <= 9 && index < shape.bookmarks; ++s, ++index) {
            const int page = int(long(index) * shape.pages / std::max(1, shape.bookmarks));
            const std::string title =
                s == 0 ? std::to_string(chapter) + " Chapter"
                       : std::to_string(chapter) + "." + std::to_string(s) + " Section";
            headingsOn[std::size_t(page)].emplace_back(title, s == 0);
        }
    }
    // One indirect object that all pages refer to, so the fonts are not repeated on each page.
    Handle sharedResources = pdf.makeIndirectObject(resources);

    std::vector<Handle> pages;
    for (int i = 0; i < shape.pages; ++i) {
        Handle page = pdf.makeIndirectObject(Handle::newDictionary());
        page.replaceKey("/Type", name("/Page"));
        page.replaceKey("/MediaBox",
                        Handle::newArray({Handle::newInteger(0), Handle::newInteger(0),
                                          Handle::newInteger(612), Handle::newInteger(792)}));
        page.replaceKey("/Resources", sharedResources);
        // A page of text, and the cross-reference links such manuals are full of: each an
        // object of its own.
        std::string text;
        int top = 740;
        if (shape.headings) {
            for (const auto& [title, chapter] : headingsOn[std::size_t(i)]) {
                // Titles and lines go into PDF literal strings unescaped, so they must stay free
                // of backslashes and unbalanced parentheses.
                text += "BT /F2 " + std::string(chapter ? "18" : "13") + " Tf 72 " +
                        std::to_string(top) + " Td (" + title + ") Tj ET ";
                top -= chapter ? 36 : 26;
            }
        }
        // The ' operator moves down by the leading of 12 before it shows its text, so the first
        // line stands 12 points below `top`: at 728 without headings, at 692 under a chapter
        // heading.
        text += "BT /F1 10 Tf 12 TL 72 " + std::to_string(top) + " Td";
        for (int line = 0; line < shape.linesPerPage; ++line) {
            text += " (Line " + std::to_string(line + 1) + " of page " + std::to_string(i + 1) +
                    ": the function takes an argument x and returns its value.) '";
        }
        text += " ET";
        Handle annots = Handle::newArray();
        for (int link = 0; link < shape.linksPerPage; ++link) {
            Handle annot = Handle::newDictionary();
            annot.replaceKey("/Type", name("/Annot"));
            annot.replaceKey("/Subtype", name("/Link"));
            // Links go down the page in steps of 60 points, from 700; the twelfth, at 40, is the
            // last that still lies on the page.
            const int y = 700 - 60 * link;
            annot.replaceKey(
                "/Rect", Handle::newArray({Handle::newInteger(72), Handle::newInteger(y),
                                           Handle::newInteger(300), Handle::newInteger(y + 12)}));
            Handle action = Handle::newDictionary();
            action.replaceKey("/S", name("/GoTo"));
            action.replaceKey(
                "/D", Handle::newString("section." + std::to_string((i * 7 + link) % 997 + 1)));
            annot.replaceKey("/A", action);
            annots.appendItem(pdf.makeIndirectObject(annot));
        }
        page.replaceKey("/Annots", annots);
        page.replaceKey("/Contents", Handle::newStream(&pdf, text));
        pages.push_back(page);
    }
    // The vector is copied but its handles share the page objects, so `pages` stays usable for the
    // destinations below, and the pages have their /Parent set.
    Handle root = pageTree(pdf, pages, shape.kidsPerNode);
    pdf.getRoot().replaceKey("/Pages", root);
    root.removeKey("/Parent");

    // Chapters of nine sections, pages spread evenly; each bookmark names its destination.
    Handle outlines = pdf.makeIndirectObject(Handle::newDictionary());
    outlines.replaceKey("/Type", name("/Outlines"));
    std::vector<std::pair<std::string, Handle>> names;
    // Makes one outline item and, as a side effect, its named destination in `names`. Of 30
    // bookmarks on 40 pages, index 10 becomes section.11 and leads to page index 10 * 40 / 30 =
    // 13. The null in the destination leaves the zoom as it is.
    const auto entry = [&](const std::string& title, int index, Handle parent) {
        const int page = int(long(index) * shape.pages / std::max(1, shape.bookmarks));
        const std::string destName = "section." + std::to_string(index + 1);
        Handle dest = Handle::newDictionary();
        dest.replaceKey(
            "/D", Handle::newArray({pages[std::size_t(page)], name("/XYZ"), Handle::newInteger(72),
                                    Handle::newInteger(720), Handle::newNull()}));
        names.emplace_back(destName, pdf.makeIndirectObject(dest));
        Handle item = pdf.makeIndirectObject(Handle::newDictionary());
        item.replaceKey("/Title", Handle::newUnicodeString(title));
        item.replaceKey("/Dest", Handle::newString(destName));
        item.replaceKey("/Parent", parent);
        return item;
    };
    // Chains siblings both ways and hangs them under the parent. An empty list leaves the parent
    // untouched, without /First or /Last. The /Count written is positive, which marks the parent
    // as open.
    const auto link = [](Handle parent, std::vector<Handle> children) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0) {
                children[i].replaceKey("/Prev", children[i - 1]);
            }
            if (i + 1 < children.size()) {
                children[i].replaceKey("/Next", children[i + 1]);
            }
        }
        if (!children.empty()) {
            parent.replaceKey("/First", children.front());
            parent.replaceKey("/Last", children.back());
            parent.replaceKey("/Count", Handle::newInteger(long(children.size())));
        }
    };
    std::vector<Handle> chapters;
    for (int index = 0; index < shape.bookmarks;) {
        const int chapterNumber = int(chapters.size()) + 1;
        Handle chapter = entry(std::to_string(chapterNumber) + " Chapter", index++, outlines);
        std::vector<Handle> sections;
        for (int s = 1; s <= 9 && index < shape.bookmarks; ++s) {
            sections.push_back(
                entry(std::to_string(chapterNumber) + "." + std::to_string(s) + " Section", index++,
                      chapter));
        }
        link(chapter, sections);
        // Has to come after link(), whose positive count it replaces: a negative /Count marks the
        // chapter as closed, with that many entries appearing when it is opened.
        chapter.replaceKey("/Count", Handle::newInteger(-long(sections.size())));
        chapters.push_back(chapter);
    }
    // The chapters are closed, so the count of visible entries that the root needs is the number
    // of chapters, as link() writes it.
    link(outlines, chapters);
    pdf.getRoot().replaceKey("/Outlines", outlines);

    // Name trees are searched in byte order, not by number: section.10 comes before section.2. In
    // the order of creation, the /Limits of the leaves would mislead a search.
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    Handle nameDictionary = Handle::newDictionary();
    nameDictionary.replaceKey("/Dests", nameTree(pdf, names));
    pdf.getRoot().replaceKey("/Names", nameDictionary);

    QPDFWriter writer(pdf);
    // A fixed /ID in place of one made anew on each run, so that it does not make two files of the
    // same shape differ.
    writer.setStaticID(true);
    writer.setObjectStreamMode(shape.objectStreams ? qpdf_o_generate : qpdf_o_disable);
    return writtenBytes(writer);
}

} // namespace quirewell::testing
