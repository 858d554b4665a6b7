// Writes the seed corpora of the fuzz targets, made by the test fixture builders:
// fuzz_seeds DIR makes DIR/pdf_read, DIR/pdf_write, DIR/pdf_fast_paths, DIR/outline_json and
// DIR/draft_json.
#include "pdf/pdf_outline_service.h"
#include "store/outline_draft_store.h"

#include "support/damaged_pdf.h"
#include "support/manual_pdf.h"
#include "support/outline_text.h"
#include "support/page_tree_pdf.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <string>

using namespace quirewell;
using namespace quirewell::testing;

namespace {

// The keys become file names in write(), and main() passes the same map to outlines() and
// drafts(): a new entry here seeds the PDF readers, the writer twice and, where it loads, the
// outline JSON as well.
std::map<std::string, QByteArray> pdfs() {
    std::map<std::string, QByteArray> made;
    made["plain"] = PdfBuilder().addPages(2).build();
    {
        PdfBuilder pdf;
        pdf.addPages(6, Box{0, 0, 595, 842}, Box{10, 10, 585, 832})
            .addOutline({
                {"Preface", Target::dest(0), {}},
                {"Chapter 1",
                 Target::goTo(1),
                 {{"Named", Target::named("sec.1", 2, Target::Where::nameTree), {}},
                  {"Old style", Target::named("sec.2", 3, Target::Where::dests), {}}}},
                {utf16Title(u"Caf\u00E9 \u2713"), Target::uri("https://example.org/"), {}},
                {std::nullopt, Target::none(), {}},
            });
        // drafts() fetches this one by name with at(), so renaming it would end the program with
        // status 1.
        made["book"] = pdf.build();
    }
    made["text"] = PdfBuilder().addTextPage({"Chapter 1", "Section"}).build();
    made["nested"] = DamagedPdf::nested(12);
    made["locked"] = encrypt(PdfBuilder().addPages(1).addOutline("A @1").build(), "");
    made["page-box"] = DamagedPdf::unreadablePage();
    made["count"] = DamagedPdf::unreadableOutlineRoot();
    made["dest"] = DamagedPdf::unreadableEntry();
    made["outlines-pages"] = DamagedPdf::outlinesAt(DamagedPdf::Stranger::pageTree);
    made["id"] = DamagedPdf::withTrailerId("[null null]");
    made["loop"] = DamagedPdf::pageTreeLoop();
    return made;
}

// The file with its object streams, and every other stream, written uncompressed: mutations
// of the bytes then reach the objects packed in them. With `generate`, what can be packed in
// object streams is.
QByteArray uncompressed(const QByteArray& pdf, qpdf_object_stream_e streams = qpdf_o_preserve) {
    QPDF qpdf;
    // The name serves qpdf's messages. qpdf reads from the caller's buffer without copying it, so
    // the bytes must outlive the QPDF object, as the parameter does here.
    qpdf.processMemoryFile("seed", pdf.constData(), std::size_t(pdf.size()));
    QPDFWriter writer(qpdf);
    writer.setObjectStreamMode(streams);
    writer.setCompressStreams(false);
    writer.setStreamDataMode(qpdf_s_uncompress);
    return writtenBytes(writer);
}

// Page trees of every shape that the page index must read as qpdf does, plain and packed in
// object streams (compressed or not), with the manual's balanced tree.
std::map<std::string, QByteArray> pageTrees() {
    const std::map<std::string, std::string> shapes = {
        {"one-page-node", "p (p) p"},    {"empty-node", "p () p (p p)"},
        {"only-nodes", "(p) (p) (p)"},   {"deep-chain", "((((((((p)))))))) p"},
        {"wide", std::string(120, 'p')}, {"nested-counts", "(p (p) ()) ((p p) p)"},
        {"no-pages", "() ()"},
    };
    std::map<std::string, QByteArray> made;
    // Two rounds, for the suffixes -plain and -packed. The seven shapes give three files apiece
    // (the packed round adds -uncompressed), the twelve random seeds two apiece and the manual
    // two: 21 + 24 + 2 = 47 files.
    for (const bool packed : {false, true}) {
        const std::string suffix = packed ? "-packed" : "-plain";
        for (const auto& [name, shape] : shapes) {
            made[name + suffix] = PageTreePdf::build(shape, packed);
            if (packed) {
                made[name + "-uncompressed"] = uncompressed(made[name + suffix]);
            }
        }
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            made["random" + std::to_string(seed) + suffix] =
                PageTreePdf::build(PageTreePdf::randomShape(seed, 40), packed);
        }
    }
    made["manual"] = manualPdf(smallManual(true));
    made["manual-uncompressed"] = uncompressed(made["manual"]);
    return made;
}

// Named destinations whose names are not UTF-8, looked up in name trees whose keys are written
// in each way a producer may write them: UTF-16 with U+FFFD for what did not decode,
// PDFDocEncoding, the raw bytes.
std::map<std::string, QByteArray> oddNames() {
    // Left, the destination as the entry writes it; right, the key in the name tree. In a PDF name
    // #E9 is the byte E9, and the octal \351 in a PDF string is the same byte. The first pair
    // looks up "caffe" and E9 under a UTF-16 key, after the mark FEFF, that ends in FFFD. The last
    // pair has C3 28, which is no valid UTF-8, since C3 must be followed by a byte from 80 to BF.
    const std::pair<const char*, const char*> names[] = {
        {"/caffe#E9", "<FEFF00630061006600660065FFFD>"},
        {"/x#80y", "<FEFF0078FFFD0079>"},
        {"/caf#C3#A9", "(caf\\351)"},
        {"(caffe\\351)", "(caffe\\351)"},
        {"/caffe#E9", "(caffe\\351)"},
        {"/#C3#28", "<C328>"},
    };
    std::map<std::string, QByteArray> made;
    int n = 0;
    for (const auto& [name, key] : names) {
        QByteArray pdf = RawOutlinePdf::build({{std::string("/Title (T) /Dest ") + name, {}}});
        QPDF qpdf;
        qpdf.processMemoryFile("seed", pdf.constData(), std::size_t(pdf.size()));
        // The second page as a reference: object 7, generation 0 gives "7 0 R". at() throws if the
        // built file has fewer than two pages.
        const std::string page = qpdf.getAllPages().at(1).getObjGen().unparse(' ') + " R";
        // The root of the tree holds just /Kids, so a lookup must go down one level and through
        // /Limits. Both limits are the same key because the leaf holds a single name.
        qpdf.getRoot().getKey("/Names").replaceKey(
            "/Dests", QPDFObjectHandle::parse(&qpdf, std::string("<< /Kids [<< /Limits [") + key +
                                                         " " + key + "] /Names [" + key + " [" +
                                                         page + " /Fit]] >>] >>"));
        QPDFWriter writer(qpdf);
        // qpdf still reads from the old bytes while the writer runs; the assignment then replaces
        // them, so qpdf must not be used after this line.
        pdf = writtenBytes(writer);
        const std::string id = "name" + std::to_string(++n);
        made[id + "-plain"] = pdf;
        made[id + "-packed"] = uncompressed(pdf, qpdf_o_generate);
    }
    return made;
}

// Outline entries whose values are references: indirect values of every kind, a page outside
// the page tree, an object that does not exist, a page a later update freed, long chains.
std::map<std::string, QByteArray> references() {
    std::vector<std::string> chain;
    // Objects 1 to 1999 each refer to the next, and the "[1]" added after the loop is object 2000,
    // the end of the chain; without it {o2000} would have no object to name.
    for (int i = 1; i < 2'000; ++i) {
        chain.push_back("[{o" + std::to_string(i + 1) + "}]");
    }
    chain.emplace_back("[1]");
    // {oN} counts the strings of the second list from 1: {o3} is the colour [1 0 0], {o5} the
    // action whose /Next is {o9}. A string added in the middle shifts the numbers after it. {o2}
    // serves a /Dest and a /See, so two entries share one object.
    const QByteArray kinds = RawOutlinePdf::build(
        {{"/Title {o1} /Dest {o2} /C {o3} /F {o4}", {}},
         {"/Title (A) /A {o5}", {{"/Title (B) /Dest [{p2} /XYZ {o6} {o7} null]", {}}}},
         {"/Title (C) /Dest [{o8} /Fit] /See {o2}", {}},
         {"/Title (D) /Dest [999 0 R /Fit] /Count -1", {{"/Title (E) /Dest (sec.2)", {}}}}},
        {"(Indirect)", "[{p2} /FitH 100]", "[1 0 0]", "2",
         "<< /S /GoTo /D [{p3} /Fit] /Next {o9} >>", "0", "700",
         "<< /Type /Page /MediaBox [0 0 1 1] >>", "<< /S /URI /URI (x) >>"});
    std::map<std::string, QByteArray> made;
    made["references"] = kinds;
    made["references-packed"] = uncompressed(kinds, qpdf_o_generate);
    const QByteArray chained =
        RawOutlinePdf::build({{"/Title (T) /Dest [{p2} /Fit] /Foo {o1}", {}}}, chain);
    made["chain"] = chained;
    made["chain-packed"] = uncompressed(chained, qpdf_o_generate);
    QPDF qpdf;
    qpdf.processMemoryFile("seed", kinds.constData(), std::size_t(kinds.size()));
    const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
    std::string kids;
    // Leaves out index 2, the page freed below, and needs a document of at least five pages. The
    // /Count 4 in the new /Pages object has to match these four kids.
    for (const std::size_t i : {0, 1, 3, 4}) {
        kids += pages[i].getObjGen().unparse(' ') + " R ";
    }
    made["freed-page"] = withUpdate(kinds,
                                    {{qpdf.getRoot().getKey("/Pages").getObjGen().unparse(' '),
                                      "<< /Type /Pages /Kids [" + kids + "] /Count 4 >>"}},
                                    {pages[2].getObjGen().getObj()});
    return made;
}

// Numbers at the edges of qpdf's integer reading, in pages, plain and packed: an object's
// number and generation read as an int, other integers as 64 bits.
std::map<std::string, QByteArray> edgeNumbers() {
    // Several values sit on either side of a limit: 2147483647 is the largest 32-bit int and
    // 2147483648 one past it; 999999999999999999 fits in 64 bits, while 9999999999999999999 is
    // above their signed maximum, 9223372036854775807.
    const char* values[] = {"1 2147483647 R",      "1 2147483648 R",  "2147483647 0 R",
                            "2147483648 0 R",      "1 99999999999 R", "999999999999999999",
                            "9999999999999999999", "-2147483649",     "0 0 R"};
    std::map<std::string, QByteArray> made;
    int n = 0;
    for (const char* value : values) {
        // Exactly as long as the value: "0 0 R" has five characters, so three q's between two
        // parentheses. With equal lengths the swap moves no byte, and the offsets in the
        // cross-reference table still hold.
        const std::string placeholder = "(" + std::string(std::strlen(value) - 2, 'q') + ")";
        PdfBuilder builder;
        builder.addPages(3).addOutline("A @1\nB @3");
        builder.page(1).replaceKey(
            "/Foo", QPDFObjectHandle::newString(placeholder.substr(1, placeholder.size() - 2)));
        const QByteArray plain = builder.build();
        const std::string id = "edge" + std::to_string(++n);
        made[id + "-plain"] = DamagedPdf::patched(plain, placeholder, value);
        // The streams are written uncompressed before the swap, since the placeholder could not be
        // found in the bytes of a compressed object stream.
        made[id + "-packed"] =
            DamagedPdf::patched(uncompressed(plain, qpdf_o_generate), placeholder, value);
    }
    return made;
}

std::map<std::string, QByteArray> outlines(const std::map<std::string, QByteArray>& made) {
    std::map<std::string, QByteArray> json;
    for (const auto& [name, bytes] : made) {
        // A PDF that does not load gives no JSON seed and does not stop the rest.
        try {
            const Json shown = OutlineItem::listToJson(PdfOutlineService::load(bytes).outline);
            json[name] = QByteArray::fromStdString(shown.dump(1));
        } catch (const std::exception&) {
        }
    }
    json["typed"] = R"([{"title": "A", "page": "4", "children": 3}, 7, null])";
    json["numbers"] = R"([{"title": "A", "page": 1e999}, {"title": "B", "page": -0.0}])";
    json["nul"] = QByteArray("[{\"title\": \"A\0\"}]", 16);
    // E9 alone, the Latin-1 letter, is not valid UTF-8.
    json["latin1"] = "[{\"title\": \"Caf\xE9\"}]";
    // A raw string, so the escapes reach the JSON parser: a surrogate pair, a NUL and a high
    // surrogate with no partner.
    json["escapes"] = R"([{"title": "\ud834\udd1e \u0000 \ud800", "page": 2}])";
    return json;
}

std::map<std::string, QByteArray> drafts(const std::map<std::string, QByteArray>& made) {
    std::map<std::string, QByteArray> json;
    OutlineDraft draft;
    draft.savedAt = QDateTime::fromString(QStringLiteral("2026-12-15T10:00:00.000Z"), Qt::ISODate);
    draft.path = QStringLiteral("/home/someone/book.pdf");
    draft.pageCount = 6;
    draft.replaceExistingOutlines = false;
    draft.outline = PdfOutlineService::load(made.at("book")).outline;
    json["book"] = QByteArray::fromStdString(draft.toJson().dump(2));
    draft.path.reset();
    draft.outline = parseOutline("A @1\n  B\n    C @3");
    json["no-path"] = QByteArray::fromStdString(draft.toJson().dump());
    json["typed"] = R"({"schemaVersion": "1", "savedAt": 5, "path": [], "outline": {}})";
    return json;
}

// Files of the same name are overwritten and others in the folder are left. The prefix goes before
// the bytes of each file, and a short write counts as a failure just like a file that does not
// open.
void write(const QString& folder, const std::map<std::string, QByteArray>& files,
           const QByteArray& prefix = {}) {
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : files) {
        QFile file(folder + "/" + QString::fromStdString(name));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(prefix + bytes) != prefix.size() + bytes.size()) {
            throw std::runtime_error("cannot write " + file.fileName().toStdString());
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    try {
        const QString dir = QString::fromLocal8Bit(argv[1]);
        const auto made = pdfs();
        // Every PDF seeds the readers, and the writer both replacing and appending: it reads
        // its first byte as that choice.
        const auto pdfSeeds = [&](const std::map<std::string, QByteArray>& files) {
            write(dir + "/pdf_read", files);
            write(dir + "/pdf_fast_paths", files);
            // Byte 1 has its low bit set, which the write target takes as replace; byte 0 below
            // means append. The -append suffix keeps the second set from overwriting the first in
            // the same folder.
            write(dir + "/pdf_write", files, QByteArray(1, '\1'));
            std::map<std::string, QByteArray> appending;
            for (const auto& [name, bytes] : files) {
                appending[name + "-append"] = bytes;
            }
            write(dir + "/pdf_write", appending, QByteArray(1, '\0'));
        };
        write(dir + "/pdf_fast_paths", pageTrees());
        for (const auto& files : {made, oddNames(), references(), edgeNumbers()}) {
            pdfSeeds(files);
        }
        write(dir + "/outline_json", outlines(made));
        write(dir + "/draft_json", drafts(made));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
