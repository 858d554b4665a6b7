/*
 * Puts small PDFs together in memory through qpdf, changes finished ones, and prints an outline as
 * text for comparison. The builder keeps one open document: pages come first, because bookmarks
 * look up the pages they point at while they are being made. Named destinations are only collected
 * during that pass and reach the catalog once all entries exist. The free functions take finished
 * bytes and return new ones; some reload the file through qpdf and write it afresh, while others
 * splice text into the bytes and have to keep the file's offsets right themselves.
 */
#include "pdf_builder.h"

#include "outline_text.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace quirewell::testing {

namespace {

// Whole values become integers and others reals with at most two decimals: 612.0 is written as
// 612, 841.891 as 841.89. The value has to fit in long long, as the cast comes first.
QPDFObjectHandle number(double value) {
    const auto whole = static_cast<long long>(value);
    return value == static_cast<double>(whole) ? QPDFObjectHandle::newInteger(whole)
                                               : QPDFObjectHandle::newReal(value, 2);
}

QPDFObjectHandle boxArray(const Box& box) {
    return QPDFObjectHandle::newArray(
        {number(box.llx), number(box.lly), number(box.urx), number(box.ury)});
}

} // namespace

PdfBuilder::PdfBuilder() : _pdf(std::make_unique<QPDF>()) {
    _pdf->emptyPDF();
}

PdfBuilder::~PdfBuilder() = default;

PdfBuilder& PdfBuilder::addPages(int count, std::optional<Box> media, std::optional<Box> crop) {
    QPDFPageDocumentHelper pages(*_pdf);
    for (int i = 0; i < count; ++i) {
        auto page = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        // A box that is not given is left out of the page, which then inherits it from the page
        // tree if setInheritedBoxes put one there.
        if (media) {
            page.replaceKey("/MediaBox", boxArray(*media));
        }
        if (crop) {
            page.replaceKey("/CropBox", boxArray(*crop));
        }
        // The false means "not first": the page goes to the end.
        pages.addPage(_pdf->makeIndirectObject(page), false);
    }
    return *this;
}

namespace {

// Brackets and backslashes have a meaning inside a PDF literal string, so "f(x)" has to appear in
// the content as "f\(x\)".
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// Names one of the standard fonts, which need no embedded font file. The object is indirect, so
// that pages can share it.
QPDFObjectHandle standardFont(QPDF& pdf, const char* name) {
    auto font = QPDFObjectHandle::newDictionary();
    font.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    font.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    return pdf.makeIndirectObject(font);
}

// A letter-size page showing `content` with the fonts given by resource name.
void addContentPage(QPDF& pdf, const std::string& content,
                    const std::vector<std::pair<std::string, QPDFObjectHandle>>& fonts) {
    auto page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", boxArray(kLetter));
    auto fontDictionary = QPDFObjectHandle::newDictionary();
    for (const auto& [name, font] : fonts) {
        fontDictionary.replaceKey(name, font);
    }
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fontDictionary);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    QPDFPageDocumentHelper(pdf).addPage(pdf.makeIndirectObject(page), false);
}

} // namespace

PdfBuilder& PdfBuilder::addTextPage(const std::vector<std::string>& lines) {
    // Made on first use and kept, so all text pages refer to one font object.
    if (!_font.isInitialized()) {
        _font = standardFont(*_pdf, "/Helvetica");
    }
    std::string content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // textBaseline counts down from the top edge while PDF coordinates go up, hence the
        // subtraction. Each line gets its own BT and ET: BT resets the text position, which makes
        // the Td offsets absolute instead of adding up from line to line.
        const double y = kLetter.ury - textBaseline(int(i));
        content += "BT /F1 " + std::string(i == 0 ? "24" : "12") + " Tf " +
                   std::to_string(textLeft) + " " + std::to_string(y) + " Td (" +
                   escaped(lines[i]) + ") Tj ET\n";
    }
    addContentPage(*_pdf, content, {{"/F1", _font}});
    return *this;
}

PdfBuilder& PdfBuilder::addPlacedTextPage(const std::vector<Placed>& lines) {
    // The four fonts are made together, so testing one is enough.
    if (!_courier.isInitialized()) {
        _courier = standardFont(*_pdf, "/Courier");
        _courierBold = standardFont(*_pdf, "/Courier-Bold");
        _times = standardFont(*_pdf, "/Times-Roman");
        _timesBold = standardFont(*_pdf, "/Times-Bold");
    }
    std::string content;
    for (const Placed& line : lines) {
        // Every Courier glyph is 0.6 of the font size wide, so ten characters at size 10 take 60
        // points. With `right` set, x is the right edge: a line placed at 300 then starts at 240.
        const double width = 0.6 * line.size * double(line.text.size());
        const double x = line.right ? line.x - width : line.x;
        // Must give the resource names passed to addContentPage below: C, CB, T or TB.
        const std::string font = std::string(line.roman ? "T" : "C") + (line.bold ? "B" : "");
        content += "BT /" + font + " " + std::to_string(line.size) + " Tf " + std::to_string(x) +
                   " " + std::to_string(kLetter.ury - line.top) + " Td (" + escaped(line.text) +
                   ") Tj ET\n";
    }
    addContentPage(*_pdf, content,
                   {{"/C", _courier}, {"/CB", _courierBold}, {"/T", _times}, {"/TB", _timesBold}});
    return *this;
}

// Takes the dictionary in PDF syntax. Its parts have to be direct objects, since parse gets no
// document in which to look up references. A second call replaces the first one's labels.
PdfBuilder& PdfBuilder::setPageLabels(std::string_view syntax) {
    _pdf->getRoot().replaceKey(
        "/PageLabels", _pdf->makeIndirectObject(QPDFObjectHandle::parse(std::string(syntax))));
    return *this;
}

// Sets the boxes on the root of the page tree. They apply to pages without a box of their own; a
// page's own box wins.
PdfBuilder& PdfBuilder::setInheritedBoxes(std::optional<Box> media, std::optional<Box> crop) {
    QPDFObjectHandle tree = _pdf->getRoot().getKey("/Pages");
    if (media) {
        tree.replaceKey("/MediaBox", boxArray(*media));
    }
    if (crop) {
        tree.replaceKey("/CropBox", boxArray(*crop));
    }
    return *this;
}

// Zero-based. An index without a page throws, a negative one too, because it turns into a huge
// unsigned number.
QPDFObjectHandle PdfBuilder::page(int index) const {
    return _pdf->getAllPages().at(std::size_t(index));
}

// Points at the left edge, 700 points up; the zoom of 0 tells a viewer to keep its current one.
// The page must have been added already.
QPDFObjectHandle PdfBuilder::destinationArray(int pageIndex) const {
    return QPDFObjectHandle::newArray(
        {page(pageIndex), QPDFObjectHandle::newName("/XYZ"), QPDFObjectHandle::newInteger(0),
         QPDFObjectHandle::newInteger(700), QPDFObjectHandle::newInteger(0)});
}

// Makes the entry with its target and then, recursively, its children, and links these to each
// other and to the entry. The caller links the entry to its siblings. Named destinations are only
// noted here; defineNames must run afterwards to put them in the file.
QPDFObjectHandle PdfBuilder::makeEntry(const Bookmark& bookmark, QPDFObjectHandle parent) {
    QPDFObjectHandle entry = _pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    entry.replaceKey("/Parent", parent);
    // Without a title the key is left out altogether, which differs from an empty title.
    if (bookmark.title) {
        entry.replaceKey("/Title", QPDFObjectHandle::newString(*bookmark.title));
    }
    const Target& target = bookmark.target;
    auto goTo = [](QPDFObjectHandle destination) {
        auto action = QPDFObjectHandle::newDictionary();
        action.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
        action.replaceKey("/D", destination);
        return action;
    };
    switch (target.kind) {
    case Target::Kind::none:
        break;
    case Target::Kind::dest:
        entry.replaceKey("/Dest", destinationArray(target.page));
        break;
    case Target::Kind::goTo:
        entry.replaceKey("/A", goTo(destinationArray(target.page)));
        break;
    case Target::Kind::uri: {
        auto action = QPDFObjectHandle::newDictionary();
        action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
        action.replaceKey("/URI", QPDFObjectHandle::newString(target.text));
        entry.replaceKey("/A", action);
        break;
    }
    case Target::Kind::named: {
        // The same text can be a string or a name object; newName expects the leading slash.
        const QPDFObjectHandle name = target.nameAsString
                                          ? QPDFObjectHandle::newString(target.text)
                                          : QPDFObjectHandle::newName("/" + target.text);
        entry.replaceKey(target.viaGoTo ? "/A" : "/Dest", target.viaGoTo ? goTo(name) : name);
        // A target that is not defined leaves the entry with a name that this entry adds to
        // neither table.
        if (target.defined) {
            QPDFObjectHandle value = destinationArray(target.page);
            // A named destination may be the array itself or a dictionary holding it under /D.
            if (target.valueAsDictionary) {
                auto dictionary = QPDFObjectHandle::newDictionary();
                dictionary.replaceKey("/D", value);
                value = dictionary;
            }
            auto& entries = target.where == Target::Where::dests ? _destsEntries : _treeEntries;
            entries.emplace_back(target.text, value);
        }
        break;
    }
    }
    QPDFObjectHandle previous;
    for (const auto& child : bookmark.children) {
        QPDFObjectHandle childEntry = makeEntry(child, entry);
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", childEntry);
            childEntry.replaceKey("/Prev", previous);
        } else {
            entry.replaceKey("/First", childEntry);
        }
        previous = childEntry;
    }
    // An entry without children gets none of /First, /Last and /Count.
    if (previous.isInitialized()) {
        entry.replaceKey("/Last", previous);
        entry.replaceKey("/Count", QPDFObjectHandle::newInteger(int(bookmark.children.size())));
    }
    return entry;
}

PdfBuilder& PdfBuilder::addOutline(const std::vector<Bookmark>& bookmarks) {
    QPDFObjectHandle root = _pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    _pdf->getRoot().replaceKey("/Outlines", root);
    Bookmark top;
    top.children = bookmarks;
    // Build under a stand-in entry, then move its links onto the root.
    QPDFObjectHandle holder = makeEntry(top, root);
    // With no bookmarks the holder has none of these keys, and the root stays with its /Type only.
    for (const char* key : {"/First", "/Last", "/Count"}) {
        if (holder.hasKey(key)) {
            root.replaceKey(key, holder.getKey(key));
        }
    }
    // makeEntry gave the top entries the holder as their parent. Pointing them at the root
    // corrects that and removes the last links to the holder, so the writer, which follows
    // references, does not write it.
    for (QPDFObjectHandle entry = root.getKey("/First"); entry.isDictionary();
         entry = entry.getKey("/Next")) {
        entry.replaceKey("/Parent", root);
    }
    defineNames();
    return *this;
}

namespace {

std::vector<Bookmark> bookmarksOf(const OutlineList& items) {
    std::vector<Bookmark> bookmarks;
    for (const auto& item : items) {
        const QString& title = item->title;
        // ASCII titles are stored as plain bytes; one character beyond that range turns the whole
        // title into UTF-16.
        bool ascii = true;
        for (const QChar c : title) {
            ascii = ascii && c.unicode() < 0x80;
        }
        bookmarks.push_back({ascii ? title.toStdString() : utf16Title(title.toStdU16String()),
                             item->page ? Target::dest(*item->page - 1) : Target::none(),
                             bookmarksOf(item->children)});
    }
    return bookmarks;
}

} // namespace

PdfBuilder& PdfBuilder::addOutline(std::string_view tree) {
    return addOutline(bookmarksOf(parseOutline(tree)));
}

// Writes the collected names into the catalog. The two lists are not cleared, so after a second
// addOutline the names of the first are still defined.
void PdfBuilder::defineNames() {
    QPDFObjectHandle catalog = _pdf->getRoot();
    if (!_destsEntries.empty()) {
        auto dests = QPDFObjectHandle::newDictionary();
        for (const auto& [name, value] : _destsEntries) {
            // Of two definitions of the same name, the later one stays.
            dests.replaceKey("/" + name, value);
        }
        catalog.replaceKey("/Dests", _pdf->makeIndirectObject(dests));
    }
    if (!_treeEntries.empty()) {
        auto sorted = _treeEntries;
        // Readers search a name tree on the assumption that its keys are in order. The sort works
        // on a copy and leaves the collected order alone.
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        auto names = QPDFObjectHandle::newArray();
        for (const auto& [name, value] : sorted) {
            names.appendItem(QPDFObjectHandle::newString(name));
            names.appendItem(value);
        }
        auto tree = QPDFObjectHandle::newDictionary();
        tree.replaceKey("/Names", names);
        auto nameDictionary = QPDFObjectHandle::newDictionary();
        nameDictionary.replaceKey("/Dests", _pdf->makeIndirectObject(tree));
        catalog.replaceKey("/Names", nameDictionary);
    }
}

// The handles refer to the document's own objects, so a change made through them shows up in the
// next build. The limit ends the walk if the /Next links run in a circle.
std::vector<QPDFObjectHandle> PdfBuilder::topEntries() {
    std::vector<QPDFObjectHandle> entries;
    for (QPDFObjectHandle entry = _pdf->getRoot().getKey("/Outlines").getKey("/First");
         entry.isDictionary() && entries.size() < 10'000; entry = entry.getKey("/Next")) {
        entries.push_back(entry);
    }
    return entries;
}

QByteArray PdfBuilder::build() {
    QPDFWriter writer(*_pdf);
    // A fixed ID, plain objects and uncompressed streams make the output repeatable and searchable
    // as text. Without object streams the file also has the classic trailer that withTrailerEntry
    // looks for.
    writer.setStaticID(true);
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setCompressStreams(false);
    return writtenBytes(writer);
}

// Settings must be made on the writer before this call, since the writing happens here. The bytes
// are copied out of qpdf's buffer, so the result does not depend on the writer.
QByteArray writtenBytes(QPDFWriter& writer) {
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                      qsizetype(buffer->getSize()));
}

QByteArray withTrailerEntry(const QByteArray& pdf, std::string_view entry) {
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    const qsizetype open = pdf.indexOf("<<", trailer);
    if (trailer < 0 || open < 0) {
        throw std::invalid_argument("no trailer dictionary in the file");
    }
    QByteArray out = pdf;
    // In a file from build(), the objects and the cross-reference table all lie before the
    // trailer, so text inserted here moves nothing that an offset points at.
    out.insert(open + 2, " " + QByteArray(entry.data(), qsizetype(entry.size())) + " ");
    return out;
}

// Loads the file, applies the change and writes everything anew. Objects may be renumbered and
// unreferenced ones dropped, so object numbers from the input need not hold in the result.
QByteArray rewritten(const QByteArray& pdf, const std::function<void(QPDF&)>& change,
                     bool objectStreams) {
    QPDF qpdf;
    qpdf.processMemoryFile("changed", pdf.constData(), std::size_t(pdf.size()));
    change(qpdf);
    QPDFWriter writer(qpdf);
    writer.setObjectStreamMode(objectStreams ? qpdf_o_generate : qpdf_o_disable);
    return writtenBytes(writer);
}

// Appends an incremental update: the old bytes stay as they are, followed by the new objects, a
// cross-reference section for them and a trailer pointing back to the previous section. An
// object's id is its number and generation, as in "12 0", and its text is the body without "obj"
// and "endobj".
QByteArray withUpdate(const QByteArray& pdf,
                      const std::vector<std::pair<std::string, std::string>>& objects,
                      const std::vector<int>& freed) {
    QPDF read;
    read.processMemoryFile("updated", pdf.constData(), std::size_t(pdf.size()));
    // The last startxref belongs to the newest section, the one this update has to continue from.
    const qsizetype mark = pdf.lastIndexOf("startxref");
    if (mark < 0) {
        throw std::invalid_argument("no startxref in the file");
    }
    // Nine is the length of "startxref". From "\n1234\n%%EOF\n" the trimming and the cut at the
    // line break leave "1234".
    QByteArray last = pdf.mid(mark + 9).trimmed();
    last.truncate(last.indexOf('\n') < 0 ? last.size() : last.indexOf('\n'));
    const long long previous = last.trimmed().toLongLong();
    QPDFObjectHandle trailer = read.getTrailer().shallowCopy();
    // /XRefStm would point to a stream that belongs to the old section; the section added here is
    // a plain table.
    trailer.removeKey("/XRefStm");
    trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));
    long long size = trailer.getKey("/Size").getIntValue();
    QByteArray out = pdf;
    if (!out.endsWith('\n')) {
        out += '\n';
    }
    std::string table;
    const auto line = [](long long offset, int generation, char kind) {
        char text[32];
        // An entry of the table has to be exactly 20 bytes long, counting the space and the line
        // break at its end, because readers compute where an entry lies.
        std::snprintf(text, sizeof text, "%010lld %05d %c \n", offset, generation, kind);
        return std::string(text);
    };
    for (const auto& [id, syntax] : objects) {
        const std::size_t space = id.find(' ');
        const long long number = std::stoll(id.substr(0, space));
        const int generation = std::stoi(id.substr(space + 1));
        // The offset is the size before the object is appended, so this line has to come first.
        // Every object forms a subsection of its own, which lets the numbers come in any order and
        // with gaps.
        table += std::to_string(number) + " 1\n" + line(out.size(), generation, 'n');
        out += QByteArray::fromStdString(id + " obj\n" + syntax + "\nendobj\n");
        // /Size is one more than the highest object number: adding object 12 to a file of size 10
        // makes it 13.
        size = std::max(size, number + 1);
    }
    for (const int number : freed) {
        // In a free entry the first field is the next free object, where 0 ends the list, and the
        // second the generation for the next use of the number.
        table += std::to_string(number) + " 1\n" + line(0, 1, 'f');
    }
    trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
    // Taken after the objects and before the table, since startxref has to give the position of
    // the word "xref".
    const qsizetype xref = out.size();
    out += QByteArray::fromStdString("xref\n" + table + "trailer\n" + trailer.unparse() +
                                     "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    return out;
}

QByteArray encrypt(const QByteArray& bytes, const char* userPassword) {
    QPDF pdf;
    pdf.processMemoryFile("plain", bytes.constData(), std::size_t(bytes.size()));
    QPDFWriter writer(pdf);
    // Uses the 256-bit AES scheme with a fixed owner password. Every permission is granted, so
    // only opening the file depends on the user password.
    writer.setR6EncryptionParameters(userPassword, "owner", true, true, true, true, true, true,
                                     qpdf_r3p_full, true);
    return writtenBytes(writer);
}

// The two leading bytes mark the string as big-endian UTF-16, so "é" becomes FE FF 00 E9.
// Surrogate pairs need no special care, as their units are written one after the other.
std::string utf16Title(std::u16string_view text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes += char(unit >> 8);
        bytes += char(unit & 0xFF);
    }
    return bytes;
}

std::string describeOutline(const QByteArray& bytes) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("described", bytes.constData(), std::size_t(bytes.size()));
    std::map<QPDFObjGen, int> pageNumbers;
    int number = 0;
    for (auto& page : pdf.getAllPages()) {
        // Pages are known by object number and generation, numbered from 1, so a destination can
        // be shown as "p1" whatever object the page is.
        pageNumbers.emplace(page.getObjGen(), ++number);
    }
    QPDFObjectHandle root = pdf.getRoot().getKey("/Outlines");
    if (!root.isDictionary()) {
        return "no outline\n";
    }
    auto countText = [](QPDFObjectHandle node) {
        return node.hasKey("/Count") ? " /Count " + node.getKey("/Count").unparse() : std::string();
    };
    std::string out = "root" + countText(root) + "\n";
    std::function<void(QPDFObjectHandle, int)> describe = [&](QPDFObjectHandle node, int level) {
        // Counted for each list of siblings, so a circle of /Next links ends.
        int guard = 0;
        for (QPDFObjectHandle entry = node.getKey("/First");
             entry.isDictionary() && ++guard < 10'000; entry = entry.getKey("/Next")) {
            out += std::string(std::size_t(level) * 2, ' ');
            out += entry.getKey("/Title").isString() ? entry.getKey("/Title").getUTF8Value()
                                                     : "(no title)";
            QPDFObjectHandle dest = entry.getKey("/Dest");
            // A destination array prints as "Intro -> p1 [/XYZ 0 700 0]", with "p?" when its first
            // item is not a page of the document. Named destinations print as they are,
            // unresolved. Actions under /A are not printed, so an entry with only an action looks
            // like one without a target.
            if (dest.isArray()) {
                const auto page = pageNumbers.find(dest.getArrayItem(0).getObjGen());
                out += " -> p" + (page == pageNumbers.end() ? std::string("?")
                                                            : std::to_string(page->second));
                out += " [";
                for (int i = 1; i < dest.getArrayNItems(); ++i) {
                    out += (i > 1 ? " " : "") + dest.getArrayItem(i).unparse();
                }
                out += "]";
            } else if (!dest.isNull()) {
                out += " -> " + dest.unparse();
            }
            out += countText(entry) + "\n";
            describe(entry, level + 1);
        }
    };
    // The root has its own line above, so top entries start at level 1, two spaces in.
    describe(root, 1);
    return out;
}

} // namespace quirewell::testing
