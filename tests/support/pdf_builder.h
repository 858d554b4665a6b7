#pragma once

#include <QByteArray>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::testing {

struct Box {
    double llx = 0;
    double lly = 0;
    double urx = 612;
    double ury = 792;
};
inline constexpr Box kLetter{0, 0, 612, 792};

// Where a bookmark points. Pages are 0-based indexes into the document's pages.
struct Target {
    enum class Kind { none, dest, goTo, named, uri };
    enum class Where { dests, nameTree }; // catalog /Dests, or the /Names /Dests tree

    Kind kind = Kind::none;
    int page = 0;
    std::string text; // the name, or the URI
    Where where = Where::dests;
    bool nameAsString = false;      // refer to the name by a string, not a name object
    bool viaGoTo = false;           // refer to the name from the /D of a GoTo action
    bool valueAsDictionary = false; // define the name as << /D [...] >>
    bool defined = true;            // whether the name is defined at all

    static Target none() { return {}; }
    static Target dest(int page) { return make(Kind::dest, page, {}); }
    static Target goTo(int page) { return make(Kind::goTo, page, {}); }
    static Target named(std::string name, int page, Where where) {
        auto t = make(Kind::named, page, std::move(name));
        t.where = where;
        t.nameAsString = where == Where::nameTree;
        return t;
    }
    static Target uri(std::string uri) { return make(Kind::uri, 0, std::move(uri)); }

private:
    static Target make(Kind kind, int page, std::string text) {
        Target t;
        t.kind = kind;
        t.page = page;
        t.text = std::move(text);
        return t;
    }
};

struct Bookmark {
    std::optional<std::string> title; // the raw bytes of the PDF string; none leaves out /Title
    Target target;
    std::vector<Bookmark> children;
};

// Makes PDFs in memory with qpdf, so each test shows what its input is.
class PdfBuilder {
public:
    PdfBuilder();
    ~PdfBuilder();

    // Pages with their own boxes; no media box leaves the page to inherit it.
    PdfBuilder& addPages(int count, std::optional<Box> media = kLetter,
                         std::optional<Box> crop = std::nullopt);
    // A letter-size page showing lines of text in Helvetica: the first 24 pt high with its
    // baseline 100 pt below the top, the others 12 pt high, each line 36 pt below the last,
    // all starting 72 pt from the left.
    PdfBuilder& addTextPage(const std::vector<std::string>& lines);
    // Where addTextPage puts line `index`: its baseline, in points from the page's top.
    static double textBaseline(int index) { return 100 + 36 * index; }
    static constexpr double textLeft = 72;

    // A letter-size page of text placed where given, in Courier (each character 0.6 of the size
    // wide), bold in Courier-Bold; or in Times-Roman and Times-Bold, as body text is set.
    struct Placed {
        double x = 72;   // the left edge, or the right edge when `right`
        double top = 72; // the baseline, in points from the page's top
        std::string text;
        double size = 10;
        bool bold = false;
        bool right = false;
        bool roman = false;
    };
    PdfBuilder& addPlacedTextPage(const std::vector<Placed>& lines);

    // Boxes on the root of the page tree, inherited by pages without their own.
    PdfBuilder& setInheritedBoxes(std::optional<Box> media, std::optional<Box> crop);
    PdfBuilder& addOutline(const std::vector<Bookmark>& bookmarks);
    // The catalog's /PageLabels, written in PDF syntax: "<< /Nums [0 << /S /r >>] >>".
    PdfBuilder& setPageLabels(std::string_view syntax);
    // An outline written as indented text (outline_text.h); an item without a page gets no
    // destination, which reads back as page 1.
    PdfBuilder& addOutline(std::string_view tree);

    QPDF& qpdf() { return *_pdf; }
    QPDFObjectHandle page(int index) const;
    // The outline root's /First, /First's /Next and so on, at the top level.
    std::vector<QPDFObjectHandle> topEntries();

    // An uncompressed file with a classic cross-reference table and trailer.
    QByteArray build();

private:
    QPDFObjectHandle makeEntry(const Bookmark& bookmark, QPDFObjectHandle parent);
    QPDFObjectHandle destinationArray(int page) const;
    void defineNames();

    std::unique_ptr<QPDF> _pdf;
    QPDFObjectHandle _font;
    QPDFObjectHandle _courier;
    QPDFObjectHandle _courierBold;
    QPDFObjectHandle _times;
    QPDFObjectHandle _timesBold;
    std::vector<std::pair<std::string, QPDFObjectHandle>> _destsEntries;
    std::vector<std::pair<std::string, QPDFObjectHandle>> _treeEntries;
};

// Runs the writer into memory and gives the file.
QByteArray writtenBytes(QPDFWriter& writer);

// The file with an entry added to its last trailer dictionary, such as "/Info 99 0 R".
QByteArray withTrailerEntry(const QByteArray& pdf, std::string_view entry);

// The file changed by `change` and written anew by qpdf, its objects packed in object streams
// or not.
QByteArray rewritten(const QByteArray& pdf, const std::function<void(QPDF&)>& change,
                     bool objectStreams = false);

// The file with an incremental update appended, as editors save changes: each object given
// ("N G" and its PDF syntax) written anew, and each object number in `freed` marked free.
QByteArray withUpdate(const QByteArray& pdf,
                      const std::vector<std::pair<std::string, std::string>>& objects,
                      const std::vector<int>& freed = {});

// The file encrypted (AES-256) with the given password to open it; "" opens without asking.
QByteArray encrypt(const QByteArray& pdf, const char* userPassword);

// An outline title as UTF-16BE with its byte order mark.
std::string utf16Title(std::u16string_view text);

// What a reader of the file sees in its outline: one line an entry, two spaces a level,
// "title -> pN [/XYZ left top zoom]" with " /Count n" when present; the first line is
// "root /Count n" (or "root" without /Count, or "no outline").
std::string describeOutline(const QByteArray& pdf);

} // namespace quirewell::testing
