/*
 * Runs the outline command as a separate process, in a temporary folder made for each test, and
 * checks its exit code, its two output streams and the files it leaves. The fixture writes the
 * input files and starts the command; results are read back by running show on the output or by
 * loading it in this process. Across the tests exit code 0 means done, 1 means the input or output
 * failed and 2 means the command was called wrongly. Many messages are compared word for word, so
 * a change of wording in the program has to be made here too.
 */
#include "model/outline_text_form.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"

#include "support/damaged_pdf.h"
#include "support/headings_pdf.h"
#include "support/licence_notice.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::DamagedPdf;
using testing::PdfBuilder;
using testing::printOutline;
using testing::Target;

// What one run left behind, as raw bytes, so that expected texts with accented letters or curly
// quotes are compared in UTF-8. The exit code starts at -1, which no test expects.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// GoogleTest makes a new fixture object for each test, so tests can use the same file names, such
// as out.pdf, without seeing one another's files. Within one test the folder is shared by its
// runs, and later runs read what earlier ones wrote.
class OutlineCommand : public ::testing::Test {
protected:
    // How the command is started: as it is, with its standard output on a full disk, or under
    // a limit on the size of the files it writes (in blocks of 1 KiB).
    enum class Start { plain, outputToFullDisk, fileSizeLimit };

    // Starts the command in the test's folder, so that arguments and messages can use bare file
    // names, and waits for it to end before reading its streams. The input goes to standard input;
    // by default that is empty and closed, so a command that reads it sees the end at once.
    Result run(const QStringList& args, const QByteArray& input = {}, Start start = Start::plain) {
        QProcess process;
        process.setWorkingDirectory(_dir.path());
        QString program = QStringLiteral(QUIREWELL_OUTLINE_COMMAND);
        QStringList arguments = args;
        if (start == Start::outputToFullDisk) {
            // Writes to this device fail with no space left. Since the output no longer comes
            // through the pipe, the result's out is empty in this mode.
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
        } else if (start == Start::fileSizeLimit) {
            // The shell takes the first word after the script as $0 and the rest as $@, so the
            // program's path and its arguments pass through without being quoted again. The limit
            // is inherited through exec, which also makes the exit code the command's own and not
            // the shell's.
            arguments = QStringList{"-c", "ulimit -f 2; exec \"$0\" \"$@\"", program} + args;
            program = QStringLiteral("/bin/sh");
        }
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        // An EXPECT and not an ASSERT, because ASSERT returns without a value and cannot stand in
        // a function that returns a Result. After a timeout the run is marked failed and the rest
        // still executes.
        EXPECT_TRUE(process.waitForFinished(60'000));
        return {process.exitCode(), process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // Writes a file into the test's folder, replacing one of the same name, and gives its full
    // path. The file is closed when f goes out of scope, before the caller can start a command
    // that reads it. Most callers ignore the path and use the bare name.
    QString file(const QString& name, const QByteArray& content) {
        QFile f(_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    // A missing file reads as empty bytes, just like an empty one. Checks that nothing was written
    // either rely on that or ask QFile::exists where the difference matters.
    QByteArray read(const QString& name) {
        QFile f(_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The common sample: six pages, a nested item, a title with an accent and both ways of
    // pointing to a page, a direct destination and a GoTo action. Target counts pages from 0 while
    // the command prints them from 1, so dest(5) appears as page 6.
    QString bookPdf() {
        PdfBuilder pdf;
        pdf.addPages(6).addOutline({
            {"Preface", Target::dest(0), {}},
            {"Chapter 1", Target::goTo(1), {{"Section 1.1", Target::dest(2), {}}}},
            {"Caf\xE9", Target::dest(5), {}},
        });
        return file("book.pdf", pdf.build());
    }

    QTemporaryDir _dir;
};

// Pins down the whole printed form: key order, indentation and the final newline. The action key
// appears just for Chapter 1, the item built with goTo. The object numbers depend on the order in
// which PdfBuilder lays out its objects, so a change there shows up here as well.
TEST_F(OutlineCommand, ShowPrintsPageCountAndOutline) {
    const Result r = run({"show", bookPdf()});
    // Stops here with the program's message when the command failed, which says more than a long
    // comparison with empty output.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, R"({
  "pageCount": 6,
  "outline": [
    {
      "title": "Preface",
      "page": 1,
      "target": {
        "fit": "XYZ",
        "left": 0,
        "top": 700,
        "zoom": 0
      },
      "pdfEntry": {
        "page": 1,
        "view": "[/XYZ 0 700 0]",
        "object": "4 0 R"
      },
      "children": []
    },
    {
      "title": "Chapter 1",
      "page": 2,
      "target": {
        "fit": "XYZ",
        "left": 0,
        "top": 700,
        "zoom": 0
      },
      "pdfEntry": {
        "page": 2,
        "view": "[/XYZ 0 700 0]",
        "action": "<< /S /GoTo >>",
        "object": "12 0 R"
      },
      "children": [
        {
          "title": "Section 1.1",
          "page": 3,
          "target": {
            "fit": "XYZ",
            "left": 0,
            "top": 700,
            "zoom": 0
          },
          "pdfEntry": {
            "page": 3,
            "view": "[/XYZ 0 700 0]",
            "object": "13 0 R"
          },
          "children": []
        }
      ]
    },
    {
      "title": "Café",
      "page": 6,
      "target": {
        "fit": "XYZ",
        "left": 0,
        "top": 700,
        "zoom": 0
      },
      "pdfEntry": {
        "page": 6,
        "view": "[/XYZ 0 700 0]",
        "object": "5 0 R"
      },
      "children": []
    }
  ]
}
)");
}

TEST_F(OutlineCommand, ApplyOfShownOutlineGivesItBack) {
    const Result shown = run({"show", bookPdf()});
    file("outline.json", QByteArray::fromStdString(shown.out));
    // The same number of pages as the sample and no outline, so that whatever show prints
    // afterwards came through the JSON file. With another page count the pageCount line would
    // differ.
    file("plain.pdf", PdfBuilder().addPages(6).build());

    const Result applied = run({"apply", "plain.pdf", "outline.json", "-o", "out.pdf"});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    // Both streams joined, so that one check says that a successful apply prints nothing at all.
    EXPECT_EQ(applied.out + applied.err, "");
    // Compares the full text, pdfEntry and its object numbers included, and not just titles and
    // pages.
    EXPECT_EQ(run({"show", "out.pdf"}).out, shown.out);
}

// Printed page numbers: their ranges at the top and each item's label beside its page; `apply`
// takes the labels as derived and the file keeps its own.
TEST_F(OutlineCommand, ShowPrintsPageLabelsWhereTheFileHasThem) {
    // The keys of /Nums count pages from 0: the first range starts on page 1 in lower-case Roman,
    // the second on page 3 in decimal with a prefix. The four pages are therefore printed i, ii,
    // p. 1 and p. 2, and the items on pages 1, 3 and 4 get the first, third and fourth of these.
    file("labelled.pdf", PdfBuilder()
                             .addPages(4)
                             .addOutline("Preface @1\nOne @3\n  Two @4")
                             .setPageLabels("<< /Nums [0 << /S /r >> 2 << /S /D /P (p. ) >>] >>")
                             .build());
    const Result shown = run({"show", "labelled.pdf"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const Json json = Json::parse(shown.out);
    // The text holds the keys in the order they are printed, with the prefix and first number
    // spelled out even though the file leaves them at their defaults.
    EXPECT_EQ(json["pageLabels"].dump(),
              R"([{"firstPage":1,"style":"lowerRoman","prefix":"","firstNumber":1},)"
              R"({"firstPage":3,"style":"decimal","prefix":"p. ","firstNumber":1}])");
    const Json& outline = json["outline"];
    EXPECT_EQ(outline[0]["pageLabel"], "i");
    EXPECT_EQ(outline[1]["pageLabel"], "p. 1");
    EXPECT_EQ(outline[1]["children"][0]["pageLabel"], "p. 2");
    // Index 0 is the title, so the page and its label have to come second and third.
    std::vector<std::string> keys;
    for (const auto& [key, value] : outline[0].items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys[1], "page");
    EXPECT_EQ(keys[2], "pageLabel") << "the label follows the page";

    file("outline.json", QByteArray::fromStdString(shown.out));
    ASSERT_EQ(run({"apply", "labelled.pdf", "outline.json", "-o", "out.pdf"}).exitCode, 0);
    // The items in outline.json carry pageLabel values, and the ranges are there too; the file
    // that comes out must print the same as the one that went in.
    EXPECT_EQ(run({"show", "out.pdf"}).out, run({"show", "labelled.pdf"}).out);

    const Result plain = run({"show", bookPdf()});
    // One search covers both the items' pageLabel and the list's pageLabels, since the first is
    // the beginning of the second.
    EXPECT_EQ(plain.out.find("pageLabel"), std::string::npos);

    // Ranges given are written; malformed ones are refused like the rest of the file.
    Json relabelled = json;
    // Leaves out the prefix and first number, which come back as an empty text and 1. The items
    // still carry their old labels, such as p. 1 for page 3; the new range makes that page C,
    // which shows that labels are worked out from the ranges and not copied from the items.
    relabelled["pageLabels"] = Json::parse(R"([{"firstPage": 1, "style": "upperLetters"}])");
    file("relabelled.json", QByteArray::fromStdString(relabelled.dump()));
    ASSERT_EQ(run({"apply", "labelled.pdf", "relabelled.json", "-o", "new.pdf"}).exitCode, 0);
    const Json written = Json::parse(run({"show", "new.pdf"}).out);
    EXPECT_EQ(written["pageLabels"].dump(),
              R"([{"firstPage":1,"style":"upperLetters","prefix":"","firstNumber":1}])");
    EXPECT_EQ(written["outline"][1]["pageLabel"], "C");
    // Pages count from 1 in the JSON, unlike in the PDF's own number tree, so 0 is refused. The
    // range has no style either, but the page is what the message names.
    relabelled["pageLabels"] = Json::parse(R"([{"firstPage": 0}])");
    file("bad.json", QByteArray::fromStdString(relabelled.dump()));
    const Result bad = run({"apply", "labelled.pdf", "bad.json", "-o", "bad.pdf"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "quirewell-outline: bad.json: a page label range's \"firstPage\" must be "
                       "1 or more\n");
}

// Ranges that cannot be written as given are refused where the person must choose, and
// written otherwise with a word on standard error where the meaning is plain.
TEST_F(OutlineCommand, ApplySaysWhatItMakesOfPageLabelRanges) {
    file("four.pdf", PdfBuilder().addPages(4).addOutline("A @1").build());
    // A case whose written is null must be refused and leave no file. The others succeed with a
    // notice, and their ranges are read back. The notice names labels.json where the ranges alone
    // show the problem, and four.pdf where it takes the document's pages to see it. With four
    // pages, ranges starting on 5 and 9 are both dropped; a first range on page 3 gets a decimal
    // one put before it for pages 1 and 2.
    const struct {
        const char* name;
        const char* ranges;
        int exitCode;
        std::string err;
        const char* written; // the ranges show gives afterwards
    } cases[] = {
        {"two on one page",
         R"([{"firstPage": 1, "style": "decimal"}, {"firstPage": 1, "style": "lowerRoman"}])", 1,
         "quirewell-outline: labels.json: two page label ranges start on page 1\n", nullptr},
        {"no style", R"([{"firstPage": 1}])", 1,
         "quirewell-outline: labels.json: a page label range's \"style\" must be given: one of "
         "none, decimal, upperRoman, lowerRoman, upperLetters, lowerLetters\n",
         nullptr},
        {"out of order",
         R"([{"firstPage": 3, "style": "decimal"}, {"firstPage": 1, "style": "lowerRoman"}])", 0,
         "quirewell-outline: labels.json: The ranges of printed page numbers were not in page "
         "order and are written in page order\n",
         R"([{"firstPage":1,"style":"lowerRoman","prefix":"","firstNumber":1},)"
         R"({"firstPage":3,"style":"decimal","prefix":"","firstNumber":1}])"},
        {"past the last page",
         R"([{"firstPage": 1, "style": "decimal"}, {"firstPage": 5, "style": "upperRoman"},)"
         R"( {"firstPage": 9, "style": "upperRoman"}])",
         0,
         "quirewell-outline: four.pdf: 2 ranges of printed page numbers start after the last "
         "page (4) and were left out\n",
         R"([{"firstPage":1,"style":"decimal","prefix":"","firstNumber":1}])"},
        {"not from the first page", R"([{"firstPage": 3, "style": "lowerRoman"}])", 0,
         "quirewell-outline: four.pdf: Pages 1 to 2 had no printed page numbers and are "
         "numbered 1 to 2: a PDF's printed numbers start on its first page\n",
         R"([{"firstPage":1,"style":"decimal","prefix":"","firstNumber":1},)"
         R"({"firstPage":3,"style":"lowerRoman","prefix":"","firstNumber":1}])"},
        {"from page 2", R"([{"firstPage": 2, "style": "decimal", "firstNumber": 5}])", 0,
         "quirewell-outline: four.pdf: Page 1 had no printed page number and is numbered 1: a "
         "PDF's printed numbers start on its first page\n",
         R"([{"firstPage":1,"style":"decimal","prefix":"","firstNumber":1},)"
         R"({"firstPage":2,"style":"decimal","prefix":"","firstNumber":5}])"},
    };
    for (const auto& c : cases) {
        file("labels.json",
             QByteArray(R"({"outline": [{"title": "A", "page": 1}], "pageLabels": )") + c.ranges +
                 "}");
        // Removes the previous case's output, so that the test for a missing file below speaks of
        // this run.
        QFile::remove(_dir.filePath("out.pdf"));
        const Result applied = run({"apply", "four.pdf", "labels.json", "-o", "out.pdf"});
        EXPECT_EQ(applied.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(applied.err, c.err) << c.name;
        // The item in labels.json stays the same from case to case, so the cases differ in their
        // ranges alone.
        if (c.written != nullptr) {
            EXPECT_EQ(Json::parse(run({"show", "out.pdf"}).out)["pageLabels"].dump(), c.written)
                << c.name;
        } else {
            EXPECT_FALSE(QFile::exists(_dir.filePath("out.pdf"))) << c.name;
        }
    }
}

// The outline as plain text: a tab a level, the title, a tab and the page, the printed page in
// brackets where the file prints another; read back, it is the same tree.
TEST_F(OutlineCommand, ShowAsText) {
    // Pages 1 to 4 are printed i, ii, 1 and 2. The items on pages 1, 3 and 4 thus have printed
    // numbers that differ from their PDF pages, and the output must show each of them in brackets.
    file("labelled.pdf", PdfBuilder()
                             .addPages(4)
                             .addOutline("Preface @1\nOne @3\n  Two @4")
                             .setPageLabels("<< /Nums [0 << /S /r >> 2 << /S /D >>] >>")
                             .build());
    const Result shown = run({"show", "--text", "labelled.pdf"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "Preface\t1 [i]\nOne\t3 [1]\n\tTwo\t4 [2]\n");
    // The sample has no printed numbers, so no brackets appear. The option stands after the file
    // name here and before it above; both orders must work.
    EXPECT_EQ(run({"show", bookPdf(), "--text"}).out,
              "Preface\t1\nChapter 1\t2\n\tSection 1.1\t3\nCafé\t6\n");
    // Reads the text in this process and compares it with the outline loaded straight from the
    // PDF, so an error made alike in printing and reading would still show.
    EXPECT_EQ(printOutline(OutlineTextForm::read(QString::fromStdString(shown.out)).items),
              printOutline(PdfOutlineService::load(read("labelled.pdf")).outline));
}

// headings prints the outline the document's headings suggest, ignoring the one it has, as show
// prints one; -o writes it into a copy in place of the old one. The styles found are said.
TEST_F(OutlineCommand, HeadingsSuggestsAnOutlineFromTheDocumentsHeadings) {
    using testing::heading;
    using testing::paragraph;
    // Two pages with the same pattern: an 18 pt heading and a 14 pt one, each over body text. The
    // size decides the level, so each 14 pt heading ends up under the 18 pt one before it.
    const QByteArray typeset = testing::typesetPdf(
        {{heading("Introduction", 18), paragraph(6), heading("Scope", 14), paragraph(6)},
         {heading("Methods", 18), paragraph(6), heading("Sampling", 14), paragraph(6)}});
    // The same pages with an outline of their own, which the suggestion ignores.
    file("report.pdf", testing::rewritten(typeset, [](QPDF& pdf) {
             // Builds the smallest outline by hand: a root and one item that is both its first and
             // its last. The two are indirect objects because they refer to each other. The
             // destination is the page at index 1, hence Old @2 below.
             QPDFObjectHandle outlines =
                 pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 1 >>"));
             QPDFObjectHandle old =
                 pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (Old) >>"));
             old.replaceKey("/Parent", outlines);
             old.replaceKey("/Dest",
                            QPDFObjectHandle::newArray(
                                {pdf.getAllPages().at(1), QPDFObjectHandle::newName("/Fit")}));
             outlines.replaceKey("/First", old);
             outlines.replaceKey("/Last", old);
             pdf.getRoot().replaceKey("/Outlines", outlines);
         }));
    // Makes sure the old outline can really be read; otherwise its absence from the suggestion
    // would prove nothing.
    ASSERT_EQ(printOutline(PdfOutlineService::load(read("report.pdf")).outline),
              canonicalOutline("Old @2"));
    const Result json = run({"headings", "report.pdf"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The plain json type sorts keys by name, which does no harm here because the values are
    // looked up by key.
    const nlohmann::json shown = nlohmann::json::parse(json.out);
    EXPECT_EQ(shown["pageCount"], 2);
    ASSERT_EQ(shown["outline"].size(), 2U);
    EXPECT_EQ(shown["outline"][0]["title"], "Introduction");
    EXPECT_EQ(shown["outline"][0]["page"], 1);
    EXPECT_EQ(shown["outline"][0]["target"]["fit"], "XYZ");
    // Asks just for a number, because the exact height depends on how the test page was typeset.
    EXPECT_TRUE(shown["outline"][0]["target"]["top"].is_number());
    EXPECT_EQ(shown["outline"][1]["children"][0]["title"], "Sampling");
    // The styles are reported on standard error, so that standard output holds nothing but the
    // outline and can be sent to a file or another program.
    EXPECT_NE(json.err.find("level 1: 18 pt"), std::string::npos) << json.err;
    EXPECT_NE(json.err.find("2 headings, as “Introduction”"), std::string::npos) << json.err;

    const Result text = run({"headings", "--text", "report.pdf"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "Introduction\t1\n\tScope\t1\nMethods\t2\n\tSampling\t2\n");

    const Result written = run({"headings", "report.pdf", "-o", "out.pdf"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Old is gone from the written file: the suggestion replaces the outline and is not added to
    // it.
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("out.pdf")).outline),
              canonicalOutline("Introduction @1\n  Scope @1\nMethods @2\n  Sampling @2"));

    // Pages without text give nothing, and say so; bad usage says how.
    file("blank.pdf", PdfBuilder().addPages(2).build());
    // Finding no heading is a result and not a failure, so the exit code is 0 and the notice
    // explains the empty outline.
    const Result blank = run({"headings", "blank.pdf"});
    ASSERT_EQ(blank.exitCode, 0) << blank.err;
    EXPECT_NE(blank.err.find("no line stands out"), std::string::npos) << blank.err;
    // A missing file name and an option that headings does not take are wrong calls and give 2. A
    // file that does not exist is a failure of the run and gives 1.
    EXPECT_EQ(run({"headings"}).exitCode, 2);
    EXPECT_EQ(run({"headings", "report.pdf", "--offset", "2"}).exitCode, 2);
    EXPECT_EQ(run({"headings", "missing.pdf"}).exitCode, 1);
}

// import-text takes what show --text prints back exactly, and a table of contents as printed,
// its pages through the file's printed page numbers or an offset; a line it cannot read is said
// by number, and nothing is written unless --lenient.
TEST_F(OutlineCommand, ImportText) {
    // The second range starts at index 4, which is page 5. Printed numbers are therefore i to iv
    // on pages 1 to 4 and 1 to 8 on pages 5 to 12, so printed ii is page 2, printed 1 is page 5
    // and printed 3 is page 7.
    file("labelled.pdf", PdfBuilder()
                             .addPages(12)
                             .addOutline("Preface @2\nOne @5\n  Two @7\nEnd @12")
                             .setPageLabels("<< /Nums [0 << /S /r >> 4 << /S /D >>] >>")
                             .build());
    file("plain.pdf", PdfBuilder().addPages(12).build());
    const Result shown = run({"show", "--text", "labelled.pdf"});
    file("outline.txt", QByteArray::fromStdString(shown.out));
    // plain.pdf prints no page numbers, so the pages have to come from the PDF page in each line,
    // with the bracketed number left aside. No offset is needed for text in this form.
    ASSERT_EQ(run({"import-text", "plain.pdf", "outline.txt", "-o", "back.pdf"}).exitCode, 0);
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("back.pdf")).outline),
              printOutline(PdfOutlineService::load(read("labelled.pdf")).outline));

    // A table of contents as it stands in a book: a heading without a page, dot leaders, and
    // numbering that gives the levels, so that 1.1 goes under 1. The heading line makes no item
    // and, as the empty standard error shows, no complaint.
    file("contents.txt", "Contents\nPreface ..... ii\n1 Start ..... 1\n1.1 Detail ..... 3\n");
    const Result labelled = run({"import-text", "labelled.pdf", "contents.txt", "-o", "toc.pdf"});
    ASSERT_EQ(labelled.exitCode, 0) << labelled.err;
    EXPECT_EQ(labelled.err, "");
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("toc.pdf")).outline),
              canonicalOutline("Preface @2\n\"1 Start\" @5\n  \"1.1 Detail\" @7"));
    // Without labels in the file the offset does the work: 1 + 4 is page 5 and 3 + 4 is page 7.
    // The Roman ii stays on page 2 and is not moved to 6, so the outline is the same as through
    // the labels.
    ASSERT_EQ(run({"import-text", "plain.pdf", "contents.txt", "-o", "offset.pdf", "--offset", "4"})
                  .exitCode,
              0);
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("offset.pdf")).outline),
              canonicalOutline("Preface @2\n\"1 Start\" @5\n  \"1.1 Detail\" @7"));

    // The document has 12 pages, so 99 cannot be reached. The offset of 0 is given so that the
    // missing offset is not what stops the run.
    file("unread.txt", "One ..... 1\nTwo ..... 99\n");
    const Result refused =
        run({"import-text", "plain.pdf", "unread.txt", "-o", "no.pdf", "--offset", "0"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "quirewell-outline: unread.txt: Line 2: page 99 is outside the document\n"
              "quirewell-outline: unread.txt: nothing was written (--lenient writes "
              "it anyway)\n");
    // One unreadable line holds back the whole file, the good first line included.
    EXPECT_FALSE(QFile::exists(_dir.filePath("no.pdf")));
    EXPECT_EQ(run({"import-text", "plain.pdf", "unread.txt", "-o", "yes.pdf", "--offset", "0",
                   "--lenient"})
                  .exitCode,
              0);
    // With --lenient page 99 becomes the nearest page there is, the last one.
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("yes.pdf")).outline),
              canonicalOutline("One @1\nTwo @12"));

    // Without an offset, a PDF that prints no page numbers and whose text agrees on none.
    const Result guessed = run({"import-text", "plain.pdf", "contents.txt", "-o", "no.pdf"});
    // The same contents as above, but with neither labels nor an offset. The pages of plain.pdf
    // hold none of the titles, so nothing can tell where printed page 1 lies, and the command asks
    // instead of guessing.
    EXPECT_EQ(guessed.exitCode, 1);
    EXPECT_EQ(
        guessed.err,
        "quirewell-outline: plain.pdf: the PDF prints no page numbers, and its text agrees on no "
        "offset: give --offset N (PDF page = printed page + N), or --lenient to read printed "
        "pages as PDF pages\n");
    EXPECT_FALSE(QFile::exists(_dir.filePath("no.pdf")));
}

// A book that prints no page numbers in its file: its contents on PDF pages 2-3, under a running
// head, and its printed page 1 on PDF page 17. Read from its pages with no offset given, the
// outline is the contents', each item on the page its heading stands on.
TEST_F(OutlineCommand, ImportTextReadsTheContentsPagesAndFindsTheOffset) {
    const char* titles[] = {"Getting Started",
                            "Installing the Tools",
                            "On Windows Machines",
                            "Working Daily",
                            "Writing Reports",
                            "Sharing Results",
                            "Going Further",
                            "Scripting Tasks",
                            "Tuning the Output",
                            "Reference",
                            "Commands",
                            "Settings"};
    // The level of the title at the same index; a 1 is indented by 18 points on the contents page
    // and by two spaces in the expected outline.
    const int levels[] = {0, 1, 2, 0, 1, 1, 0, 1, 1, 0, 1, 1};
    std::string expected;
    std::vector<PdfBuilder::Placed> contents[2];
    // Six entries go on each of the two contents pages. For i = 7 that is the second page, 136
    // from the top, indented to 90, with printed page 8; its heading is expected on PDF page 24,
    // which is i + 17.
    for (int i = 0; i < 12; ++i) {
        auto& page = contents[i / 6];
        const double top = 120 + 16 * (i % 6);
        page.push_back({72.0 + 18 * levels[i], top, titles[i], 10, levels[i] == 0});
        page.push_back({540, top, std::to_string(i + 1), 10, false, true});
        expected += std::string(std::size_t(2 * levels[i]), ' ') + "\"" + titles[i] + "\" @" +
                    std::to_string(i + 17) + "\n";
    }
    // The order of the pages makes the numbers: page 1 is the title page, 2 and 3 the contents, 4
    // to 16 blank, and 17 to 28 one page for each title. Printed page 1 is therefore PDF page 17,
    // and the book has 28 pages.
    PdfBuilder pdf;
    pdf.addTextPage({"A Field Guide to Reports"});
    for (auto& page : contents) {
        // The same line at the top of both contents pages, above the entries that start at 120. It
        // must be recognised as a running head and not become an item, which accounts for the 2
        // lines in the notice below.
        page.push_back({72, 40, "A Field Guide: Contents"});
        pdf.addPlacedTextPage(page);
    }
    pdf.addPages(13);
    for (int i = 0; i < 12; ++i) {
        pdf.addTextPage({titles[i], "Some words about it.", std::to_string(i + 1)});
    }
    file("book.pdf", pdf.build());

    const Result found =
        run({"import-text", "book.pdf", "--contents-pages", "auto", "-o", "out.pdf"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    // Each decision the command made by itself is told: which pages it read, what it left out and
    // how it placed printed page 1, with the number of titles that bear it out.
    EXPECT_EQ(found.err,
              "quirewell-outline: book.pdf: the contents were read from PDF pages 2-3\n"
              "quirewell-outline: book.pdf: 2 lines left out as running heads, such as \"A Field "
              "Guide: Contents\"\n"
              "quirewell-outline: book.pdf: printed page 1 is PDF page 17: 12 of 12 titles found "
              "there\n");
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("out.pdf")).outline),
              canonicalOutline(expected));
    // Naming the pages replaces just the search for them; the offset is still found from the
    // headings.
    const Result given =
        run({"import-text", "book.pdf", "--contents-pages", "2-3", "-o", "given.pdf"});
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("given.pdf")).outline),
              canonicalOutline(expected));

    // Pages that are no contents, or are not there.
    for (const QStringList& args :
         {QStringList{"--contents-pages", "5-2"}, QStringList{"--contents-pages", "two"},
          QStringList{"--contents-pages"}}) {
        // A reversed range, a word and a missing value can be told wrong without opening the PDF,
        // so they count as wrong calls.
        const Result bad = run(QStringList{"import-text", "book.pdf", "-o", "bad.pdf"} + args);
        EXPECT_EQ(bad.exitCode, 2) << args.join(' ').toStdString();
    }
    // Page 28 exists but the range runs past it. That depends on the document, so the exit code is
    // 1 and not 2, and the range is not cut to fit.
    const Result past =
        run({"import-text", "book.pdf", "--contents-pages", "28-40", "-o", "x.pdf"});
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_EQ(past.err, "quirewell-outline: book.pdf: the PDF has 28 pages\n");
    // These are three of the blank pages between the contents and the first heading.
    const Result none = run({"import-text", "book.pdf", "--contents-pages", "4-6", "-o", "x.pdf"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "quirewell-outline: book.pdf: PDF pages 4-6 hold no text to read\n");
    // Covers both refused runs above, which name the same output file.
    EXPECT_FALSE(QFile::exists(_dir.filePath("x.pdf")));
}

// Whatever the file's bookmarks hold, `show` prints it (bytes that are not UTF-8 included) and
// says what it had to make of damage, and `apply` of what it printed writes every entry back
// exactly, replacing or appending.
TEST_F(OutlineCommand, ShowThenApplyWritesEveryEntryBackAsItWas) {
    // A mix of awkward entries: accents in a title and in a link's address, an empty title with a
    // child, a hexadecimal title, extra keys, and a destination that is no page. Neither the empty
    // title nor the unusable destination may be lost or tidied on the way through.
    const QByteArray original = testing::RawOutlinePdf::build({
        {"/Title (R\\351sum\\351) /A << /S /URI /URI (http://x/r\\351sum\\351.pdf) >>", {}},
        {"/Title () /Dest [{p2} /Fit]", {{"/Title ( Under a blank one ) /Dest [{p3} /Fit]", {}}}},
        {"/Title <FFFE6C0069006E006B00> /Dest [1 /XYZ null null null] /SE {se} /F 7", {}},
        {"/Title (Nowhere) /Dest [{pages} /Fit]", {}},
    });
    file("book.pdf", original);
    const Result shown = run({"show", "book.pdf"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.err, "quirewell-outline: book.pdf: 1 bookmark leads to no page and shows "
                         "page 1; saved, it stays as it was until given a page\n");
    EXPECT_NE(shown.out.find(R"("title": "Résumé")"), std::string::npos) << shown.out;
    // The hexadecimal title must come out as readable text.
    EXPECT_NE(shown.out.find(R"("title": "link",)"), std::string::npos) << shown.out;
    file("outline.json", QByteArray::fromStdString(shown.out));

    // Lists the entries from the file's bytes and without the command, so the comparison below
    // does not depend on what show chooses to print.
    const std::string entries = testing::RawOutlinePdf::describe(original);
    // Both runs read the untouched book.pdf, and the second overwrites the first one's output.
    // Replacing must give the original entries once, appending the same entries twice.
    for (const bool append : {false, true}) {
        QStringList args = {"apply", "book.pdf", "outline.json", "-o", "out.pdf"};
        if (append) {
            args << "--append";
        }
        const Result applied = run(args);
        ASSERT_EQ(applied.exitCode, 0) << applied.err;
        EXPECT_EQ(testing::RawOutlinePdf::describe(read("out.pdf")),
                  append ? entries + entries : entries);
    }
}

// The raw entry sets a value for each key under test: /F 2 reads as bold, /C [1 0 0] as #ff0000,
// and the negative /Count as a closed group. The JSON is then changed and applied to see that each
// of them is written back in its new form.
TEST_F(OutlineCommand, TargetsStylesAndOpenGroupsAreShownAndApplied) {
    file("book.pdf", testing::RawOutlinePdf::build({
                         {"/Title (Bold) /Dest [{p2} /FitH 300] /C [1 0 0] /F 2 /Count -1",
                          {{"/Title (Inner) /Dest [{p3} /XYZ 72 500 null]", {}}}},
                     }));
    const Result shown = run({"show", "book.pdf"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    Json json = Json::parse(shown.out);
    Json& bold = json["outline"][0];
    EXPECT_EQ(bold["target"], Json::parse(R"({"fit": "FitH", "top": 300})"));
    EXPECT_EQ(bold["style"], Json::parse(R"({"bold": true, "italic": false, "color": "#ff0000"})"));
    EXPECT_EQ(bold["closed"], true);
    // The null zoom in the file stays null in the JSON, apart from the 0 that the sample book's
    // targets show.
    Json& inner = bold["children"][0];
    EXPECT_EQ(inner["target"],
              Json::parse(R"({"fit": "XYZ", "left": 72, "top": 500, "zoom": null})"));
    // Values that are at their default are left out, so that a plain outline gives short JSON.
    EXPECT_FALSE(inner.contains("style")) << "plain";
    EXPECT_FALSE(inner.contains("closed"));
    EXPECT_FALSE(json.contains("showOutlineOnOpen"));

    // Replaces the whole style and names italic alone. Bold and the colour must therefore go: the
    // entry below has /F 1 and no /C.
    bold["style"] = Json::parse(R"({"italic": true})");
    bold["closed"] = false;
    // The JSON names the four sides, while the PDF lists them in the order left, bottom, right,
    // top, so this becomes /FitR 10 20 300 400.
    inner["target"] =
        Json::parse(R"({"fit": "FitR", "left": 10, "bottom": 20, "right": 300, "top": 400})");
    json["showOutlineOnOpen"] = true;
    file("outline.json", QByteArray::fromStdString(json.dump()));
    const Result applied = run({"apply", "book.pdf", "outline.json", "-o", "out.pdf"});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_EQ(applied.err, "");
    EXPECT_EQ(testing::RawOutlinePdf::describe(read("out.pdf")),
              "- /Dest [p2 /FitH 300] /F 1 /Title (Bold)\n"
              "  - /Dest [p3 /FitR 10 20 300 400] /Title (Inner)\n");
    // A second show proves that the new settings can be read back from the file and were not just
    // accepted.
    const Json again = Json::parse(run({"show", "out.pdf"}).out);
    EXPECT_EQ(again["showOutlineOnOpen"], true);
    EXPECT_FALSE(again["outline"][0].contains("closed"));
}

TEST_F(OutlineCommand, PasswordComesFromAFileOrStandardInput) {
    PdfBuilder pdf;
    pdf.addPages(2).addOutline("Secret @2");
    file("locked.pdf", testing::encrypt(pdf.build(), "open sesame"));
    // The password is the first line without its line ending, here a carriage return and a
    // newline. If either were kept, the file would not open.
    file("password.txt", "open sesame\r\nsecond line is ignored\n");
    file("wrong.txt", "open barley\n");
    // A bare array of items is accepted as well as an object with an outline key.
    file("outline.json", R"([{"title": "New", "page": 1}])");

    const Result none = run({"show", "locked.pdf"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, "quirewell-outline: locked.pdf: the PDF is protected by a password "
                        "(give it with --password-file)\n");
    const Result wrong = run({"show", "locked.pdf", "--password-file", "wrong.txt"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err, "quirewell-outline: locked.pdf: the password does not open this PDF\n");
    // The option has no value after it, which is a wrong call and not a wrong password.
    EXPECT_EQ(run({"show", "--password-file"}).exitCode, 2);

    // The same password once from a file and once from standard input, which a dash stands for.
    // The option also changes sides, coming after the file name and then before it.
    for (const auto& [args, input] : std::vector<std::pair<QStringList, QByteArray>>{
             {{"show", "locked.pdf", "--password-file", "password.txt"}, {}},
             {{"show", "--password-file", "-", "locked.pdf"}, "open sesame\n"}}) {
        const Result r = run(args, input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("\"title\": \"Secret\""), std::string::npos) << r.out;
    }

    const Result applied = run({"apply", "locked.pdf", "outline.json", "-o", "out.pdf",
                                "--password-file", "password.txt"});
    ASSERT_EQ(applied.exitCode, 0) << applied.err;
    // Applying an outline must not take the protection off: the output refuses to load without the
    // password and opens with the same one as before.
    EXPECT_THROW(PdfOutlineService::load(read("out.pdf")), PdfPasswordError) << "still locked";
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("out.pdf"), "open sesame").outline),
              "New @1\n");
}

TEST_F(OutlineCommand, ApplyTrimsDropsBlanksAndReplacesOrAppends) {
    // The first item needs trimming and asks for page 40 of 6. Its blank child and the tab-only
    // item have no title, which makes 2 items dropped, and Lost goes with its parent, which makes
    // the 1 under them. New on page 6 and Sub on page 2 remain.
    file("outline.json", R"([
        {"title": "  New  ", "page": 40, "children": [{"title": " "}, {"title": "Sub", "page": 2}]},
        {"title": "\t", "page": 1, "children": [{"title": "Lost"}]}
    ])");
    // Called for the file it writes; the commands below use its name, book.pdf.
    bookPdf();
    // The same for both runs, since replacing or appending does not change what is wrong with the
    // items.
    const std::string said =
        "quirewell-outline: outline.json: 2 items had no title and were not saved, with 1 item "
        "under them\n"
        "quirewell-outline: book.pdf: 1 item had a page outside the document and was saved with "
        "the nearest page\n";
    const auto replaced = run({"apply", "book.pdf", "outline.json", "-o", "replaced.pdf"});
    ASSERT_EQ(replaced.exitCode, 0);
    EXPECT_EQ(replaced.err, said);
    // Uses the long --output and puts --append before the files, so the other spelling and order
    // are tried too.
    const auto appended =
        run({"apply", "--append", "book.pdf", "outline.json", "--output", "appended.pdf"});
    ASSERT_EQ(appended.exitCode, 0);
    EXPECT_EQ(appended.err, said);

    EXPECT_EQ(printOutline(PdfOutlineService::load(read("replaced.pdf")).outline),
              canonicalOutline("New @6\n  Sub @2"));
    EXPECT_EQ(printOutline(PdfOutlineService::load(read("appended.pdf")).outline),
              canonicalOutline(R"(
        Preface @1
        Chapter 1 @2
          Section 1.1 @3
        Café @6
        New @6
          Sub @2
    )"));
}

// Goes through wrong calls, unreadable inputs, invalid outlines and an output folder that does not
// exist. Each must give its exit code, an empty standard output and one line that names the file
// or option at fault.
TEST_F(OutlineCommand, FailuresSayWhatWentWrongOnOneLine) {
    struct Case {
        // The arguments as typed after the program's name. The message is the beginning of the
        // expected line, because some lines end with a reason given by the system or the JSON
        // parser.
        QStringList args;
        int exitCode;
        const char* message;
    };
    bookPdf();
    file("notes.txt", "just text");
    file("broken.json", "[{\"title\": ");
    file("typed.json", R"([{"title": "A", "page": "4"}])");
    file("object.json", R"({"items": []})");
    // Made without any page, so a valid outline has nothing to point to.
    file("empty.pdf", PdfBuilder().build());
    file("one.json", R"([{"title": "A"}])");
    file("colour.json", R"({"outline": [{"title": "A", "style": {"color": "red"}}]})");
    file("fit.json", R"([{"title": "A", "target": {"fit": "FitH"}}])");
    file("mode.json", R"({"outline": [], "showOutlineOnOpen": "yes"})");
    const Case cases[] = {
        {{}, 2, "quirewell-outline: no command given (try --help)"},
        {{"print", "book.pdf"}, 2, "quirewell-outline: unknown command print (try --help)"},
        {{"show"}, 2, "quirewell-outline: show takes one PDF file"},
        {{"show", "a.pdf", "b.pdf"}, 2, "quirewell-outline: show takes one PDF file"},
        {{"apply", "book.pdf", "one.json"},
         2,
         "quirewell-outline: apply takes a PDF file, an outline file and -o OUT.pdf"},
        {{"apply", "book.pdf", "one.json", "-o"}, 2, "quirewell-outline: -o needs a file name"},
        {{"apply", "book.pdf", "one.json", "-o", "x.pdf", "--force"},
         2,
         "quirewell-outline: unknown option --force"},
        {{"show", "missing.pdf"}, 1, "quirewell-outline: cannot read missing.pdf: "},
        {{"show", "notes.txt"}, 1, "quirewell-outline: notes.txt: the file is not a PDF"},
        {{"apply", "book.pdf", "broken.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: broken.json is not valid JSON (parse error at line 1"},
        {{"apply", "book.pdf", "typed.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: typed.json: at [0]: an outline item's \"page\" must be an integer or "
         "null, not a string"},
        {{"apply", "book.pdf", "object.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: object.json must hold an array of outline items, or an object with "
         "\"outline\""},
        {{"apply", "book.pdf", "colour.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: colour.json: at outline[0]: a style's \"color\" must be \"#rrggbb\" "
         "or null, not \"red\""},
        {{"apply", "book.pdf", "fit.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: fit.json: at [0]: a FitH target needs \"top\" (a number, or null)"},
        {{"apply", "book.pdf", "mode.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: mode.json: \"showOutlineOnOpen\" must be true or false"},
        {{"apply", "empty.pdf", "one.json", "-o", "x.pdf"},
         1,
         "quirewell-outline: empty.pdf: the PDF has no pages for its bookmarks to point to"},
        {{"apply", "book.pdf", "one.json", "-o", "no/such/folder/x.pdf"},
         1,
         "quirewell-outline: cannot write no/such/folder/x.pdf: "},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        const std::string call = c.args.join(' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << call;
        EXPECT_TRUE(r.err.starts_with(c.message)) << call << "\n" << r.err;
        // Exactly one newline means one line that is properly ended, with no second message after
        // it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << call << "\n" << r.err;
        EXPECT_EQ(r.out, "") << call;
    }
    // One check after the loop is enough, as the runs share a folder and nothing removes x.pdf
    // between them.
    EXPECT_FALSE(QFile::exists(_dir.filePath("x.pdf")));
}

TEST_F(OutlineCommand, FailedApplyLeavesTheTargetAsItWas) {
    // The output file exists beforehand with other contents, so the test can see whether a failing
    // run empties or replaces it.
    bookPdf();
    file("out.pdf", "previous contents");
    file("broken.json", "[");
    EXPECT_EQ(run({"apply", "book.pdf", "broken.json", "-o", "out.pdf"}).exitCode, 1);
    EXPECT_EQ(read("out.pdf"), "previous contents");
    // The three are book.pdf, out.pdf and broken.json; a fourth would be a temporary file left
    // behind.
    EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Files).size(), 3);
}

// Damaged PDFs, hostile outline files and failing writes: each ends with what was read shown
// and the damage said, or with exit 1, one clear line and no file written; never with exit 0
// and less than was read.
TEST_F(OutlineCommand, DamageAndHostileInputAreNeverSilent) {
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        std::vector<std::string> errLines;  // each must start a line of standard error
        const char* shownOutline = nullptr; // show: the outline printed
        Start start = Start::plain;
    };
    // Shared by the cases in which part of an outline cannot be read; each puts the name of its
    // own file in front.
    const std::string bookmarksLost =
        "Some bookmarks of this PDF are damaged and could not be read";
    file("page-box.pdf", DamagedPdf::unreadablePage());
    file("count.pdf", DamagedPdf::unreadableOutlineRoot());
    file("dest.pdf", DamagedPdf::unreadableEntry());
    file("outlines-pages.pdf", DamagedPdf::outlinesAt(DamagedPdf::Stranger::pageTree));
    file("id.pdf", DamagedPdf::withTrailerId("[null null]"));
    // Large enough that writing its copy runs into the file-size limit of the last case.
    file("big.pdf", PdfBuilder().addPages(40).build());
    // The outline used wherever the JSON is not what is being tested; the successful cases look
    // for New @2 in the output.
    file("one.json", R"([{"title": "New", "page": 2}])");
    file("elements.json", R"([{"title": "A", "page": 1}, 7])");
    file("children.json", R"({"outline": [{"title": "A", "children": 3}]})");
    // The length is given because a plain string argument would end at the NUL byte, and the byte
    // under test would never reach the file.
    file("nul.json", QByteArray("[{\"title\": \"A\0\"}]", 16));
    // The accented letter is a single Latin-1 byte at column 16, which is the place the message
    // must name.
    file("latin1.json", "[{\"title\": \"Caf\xE9\"}]");
    file("overflow.json", R"([{"title": "A", "page": 1e999}])");
    std::string deep;
    // Runs from 0 up to and including the limit, so it opens one level too many: 1001 for a limit
    // of 1000. The second loop closes as many, which keeps the JSON valid, so the depth alone is
    // what gets refused.
    for (int i = 0; i <= kMaxOutlineDepth; ++i) {
        deep += R"([{"title": "A", "children": )";
    }
    deep += "[]";
    for (int i = 0; i <= kMaxOutlineDepth; ++i) {
        deep += "}]";
    }
    file("deep.json", QByteArray::fromStdString(deep));
    // The cases that apply an outline write to the same out.pdf, which the loop below examines and
    // removes after each run.
    const auto applyTo = [&](const char* pdf, const char* json) {
        return QStringList{"apply", pdf, json, "-o", "out.pdf"};
    };
    const Case cases[] = {
        {"huge integer in a page's box",
         applyTo("page-box.pdf", "one.json"),
         1,
         {"quirewell-outline: page-box.pdf: the PDF is damaged: saving it would lose pages"}},
        {"huge integer in /Count",
         {"show", "count.pdf"},
         0,
         {"quirewell-outline: count.pdf: " + bookmarksLost,
          "quirewell-outline: count.pdf: The PDF was damaged and has been repaired (1 problem)"},
         ""},
        {"huge integer in a /Dest",
         {"show", "dest.pdf"},
         0,
         {"quirewell-outline: dest.pdf: " + bookmarksLost,
          "quirewell-outline: dest.pdf: The PDF was damaged and has been repaired (1 problem)"},
         "A @1\nC @3"},
        {"headings of a damaged file",
         {"headings", "dest.pdf"},
         0,
         {"quirewell-outline: dest.pdf: " + bookmarksLost,
          "quirewell-outline: dest.pdf: The PDF was damaged and has been repaired (1 problem)",
          "quirewell-outline: dest.pdf: no line stands out from the body text as a heading"}},
        {"/Outlines is /Pages", applyTo("outlines-pages.pdf", "one.json"), 0, {}},
        {"/ID [null null]", applyTo("id.pdf", "one.json"), 0, {}},
        {"non-object elements",
         applyTo("id.pdf", "elements.json"),
         1,
         {"quirewell-outline: elements.json: at [1]: an outline item must be a JSON object, not "
          "an integer"}},
        {"children a number",
         applyTo("id.pdf", "children.json"),
         1,
         {"quirewell-outline: children.json: at outline[0]: \"children\" must be an array, not "
          "an integer"}},
        {"deeper than the limit",
         applyTo("id.pdf", "deep.json"),
         1,
         {"quirewell-outline: deep.json: at [0].children[0].children[0]...children[0].children[0]"
          ".children[0] (level 1001): the outline is nested deeper than 1000 levels"}},
        {"a NUL byte",
         applyTo("id.pdf", "nul.json"),
         1,
         {"quirewell-outline: nul.json is not valid JSON (parse error at line 1, column 14: a NUL "
          "byte, which JSON text cannot hold)"}},
        {"Latin-1 bytes",
         applyTo("id.pdf", "latin1.json"),
         1,
         {"quirewell-outline: latin1.json is not valid JSON (parse error at line 1, column 16: "
          "\\xE9 is not UTF-8, the encoding of JSON text)"}},
        {"1e999",
         applyTo("id.pdf", "overflow.json"),
         1,
         {"quirewell-outline: overflow.json is not valid JSON (parse error at line 1, column 25: "
          "number overflow parsing '1e999')"}},
        {"/dev/full",
         {"show", "id.pdf"},
         1,
         {"quirewell-outline: cannot write to standard output: No space left on device"},
         nullptr,
         Start::outputToFullDisk},
        {"a file-size limit",
         applyTo("big.pdf", "one.json"),
         1,
         {"quirewell-outline: cannot write out.pdf: File too large"},
         nullptr,
         Start::fileSizeLimit},
    };
    // Taken once the inputs are in place and before the first run, so any name that appears later
    // was left by the command. A new input file must be written above this line.
    const QStringList inputs = QDir(_dir.path()).entryList(QDir::Files);
    for (const auto& c : cases) {
        // Most cases run plainly; two start with a full disk or a size limit to make the writing
        // itself fail.
        const Result r = run(c.args, {}, c.start);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        // The expected lines are joined and compared with the whole of standard error, so a
        // missing line, an extra one or another order fails the case. An empty list demands
        // silence.
        std::string expected;
        for (const auto& line : c.errLines) {
            expected += line + "\n";
        }
        EXPECT_EQ(r.err, expected) << c.name;
        // An empty text is still checked and means that show prints no items; a null one skips the
        // check.
        if (c.shownOutline != nullptr) {
            EXPECT_EQ(printOutline(OutlineItem::listFromJson(Json::parse(r.out)["outline"])),
                      canonicalOutline(c.shownOutline))
                << c.name;
        }
        const QByteArray written = read("out.pdf");
        // The show and headings cases write no file even when they succeed, so apply with exit
        // code 0 is what leads to the other branch.
        if (c.exitCode != 0 || c.args[0] != "apply") {
            EXPECT_TRUE(written.isEmpty()) << c.name << ": a file was written";
        } else {
            // Every page of the input is in the output, with the new outline.
            const LoadedPdf out = PdfOutlineService::load(written);
            EXPECT_EQ(out.pageCount, 3) << c.name;
            EXPECT_EQ(printOutline(out.outline), canonicalOutline("New @2")) << c.name;
            // The output loads without any notice of damage or repair, even where the input had
            // something odd in it.
            EXPECT_TRUE(out.warnings.empty()) << c.name;
        }
        // Must come before the folder is listed, and it also keeps this output from being taken
        // for the next case's.
        QFile::remove(_dir.filePath("out.pdf"));
        // Finds temporary files that a failed or interrupted write did not clear away.
        EXPECT_EQ(QDir(_dir.path()).entryList(QDir::Files), inputs) << c.name << ": files left";
    }
}

// Help that was asked for is a success and belongs on standard output, unlike the usage errors
// above. Just the beginning is compared, so options can be added further down without touching
// this test.
TEST_F(OutlineCommand, HelpGoesToStandardOutput) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.starts_with(
        "Usage:\n  quirewell-outline show [--text] FILE.pdf [--password-file PASSWORD_FILE]\n"))
        << r.out;
    EXPECT_EQ(r.err, "");
}

// The version is put into the expected text when the test is compiled, and the licence notice
// follows it directly. The comparison is exact, so a change to either has to reach the command and
// the test alike.
TEST_F(OutlineCommand, VersionIsTheProgramsOwnWithItsLicence) {
    const Result r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "quirewell-outline " QUIREWELL_VERSION "\n" + std::string(testing::licenceNotice));
    EXPECT_EQ(r.err, "");
}

} // namespace
} // namespace quirewell
