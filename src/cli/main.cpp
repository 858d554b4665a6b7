// quirewell-outline: the outline of a PDF as JSON, and a new PDF from a JSON outline.
#include "model/contents_import.h"
#include "model/outline_item.h"
#include "model/outline_json_printer.h"
#include "model/outline_text_form.h"
#include "model/page_labels.h"
#include "model/page_number.h"
#include "model/readable_text.h"
#include "model/saved_values.h"
#include "pdf/contents_pages.h"
#include "pdf/document_headings.h"
#include "pdf/page_text_reader.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"
#include "store/json_file.h"
#include "store/whole_file.h"

#include "build_info.h"

#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quirewell;

namespace {

// Runs one command per call: it prints a PDF's outline, or builds a new outline from JSON, a table
// of contents or the document's headings and writes it into a copy. Control goes from main through
// run to one function per command, which takes the password out of its arguments, parses the rest,
// reads the inputs into memory and hands the bytes to the PDF services. A result is written to its
// file only once it is complete. Results go to standard output and remarks to standard error.
// Failures travel as exceptions up to main, which turns them into the exit status.
constexpr const char* kUsage = R"(Usage:
  quirewell-outline show [--text] FILE.pdf [--password-file PASSWORD_FILE]
  quirewell-outline apply FILE.pdf OUTLINE.json -o OUT.pdf [--append]
                    [--password-file PASSWORD_FILE]
  quirewell-outline import-text FILE.pdf (CONTENTS.txt | --contents-pages A-B|auto)
                    -o OUT.pdf [--offset N] [--append] [--lenient]
                    [--password-file PASSWORD_FILE]
  quirewell-outline headings FILE.pdf [--text] [-o OUT.pdf] [--password-file PASSWORD_FILE]
  quirewell-outline --help | --version

show   prints the page count and outline of FILE.pdf as JSON:
       {"pageCount": N, "outline": [{"title": ..., "page": ..., "children": [...]}, ...]}
       A PDF with printed page numbers adds their ranges, "pageLabels": [{"firstPage": N,
       "style": ..., "prefix": ..., "firstNumber": N}, ...], and each item's "pageLabel".
       An item shows how its page opens, "target": {"fit": "XYZ", "left": 72, "top": 700,
       "zoom": null} (the PDF's fits XYZ, Fit, FitH, FitV, FitR, FitB, FitBH, FitBV with
       their numbers left, top, right, bottom, zoom; null leaves one to the reader), its
       "style": {"bold": true, "italic": false, "color": "#rrggbb"} unless plain, and
       "closed": true when its children start hidden. "showOutlineOnOpen": true says the PDF
       opens with its outline shown.
       With --text, the outline as plain text instead: one item a line, a tab for each
       level, the title, a tab and the page, with the printed page in brackets where the
       PDF prints another ("17 [xv]").
apply  writes OUT.pdf, a complete rewrite of FILE.pdf whose outline is OUTLINE.json: an array
       of items, or an object with "outline" such as show prints; every element must be an
       item object and every "children" an array. An item as show printed it is written
       back exactly as the PDF had it ("pdfEntry" holds what the PDF said about it); a title
       you changed is trimmed, and an item whose changed title is blank is dropped with its
       children; a changed page gets a new destination, clamped to the document. Both are
       said on standard error. "target", "style" and "closed" are written as given (a
       "target" of null opens the top of the page, a "style" of {} is plain); left out,
       the item keeps what "pdfEntry" says, and a new item is plain and open at the top of
       its page. A changed page keeps the target's place when it lies on the new page.
       "showOutlineOnOpen" sets whether the PDF opens with its outline shown; left out,
       the PDF keeps its own.
       The outline replaces the existing one, or follows it with --append. "pageLabels", when
       the file gives them, replace the PDF's printed page numbers ([] removes them); else
       the PDF keeps its own. Each range starts on a page of its own and gives its "style";
       ranges out of order are written in page order, ranges after the last page are left
       out, and pages before the first range are numbered 1, 2, ...: each said on standard
       error. "pageLabel" is ignored: it follows from the page. An empty outline with
       replace removes every bookmark. A PDF protected by a password is written encrypted
       as it was.

import-text  writes OUT.pdf whose outline comes from CONTENTS.txt (UTF-8): an outline as
       show --text prints it, or a table of contents as printed ("2.3 Installing ..... 23"):
       the page after a leader, a tab or spaces; levels from the indentation, else from the
       numbering, which decides where the two disagree; printed pages through the PDF's
       printed page numbers, or PDF page = printed page + N with --offset N.
       --contents-pages A-B reads the contents from PDF pages A to B of FILE.pdf as they are
       laid out (levels from the entries' left edges, pages from the right-hand column,
       running heads left out); --contents-pages auto finds those pages near the front.
       Without --offset, where the PDF prints no page numbers or its numbers do not fit the
       contents, the offset is found from the document's text and said; when nothing agrees,
       nothing is written unless --offset or --lenient. A line that could not be read as it
       stands (a page no page prints, or a number several pages print that neither the order
       nor the text tells apart) is said with its number, and then nothing is written unless
       --lenient.

headings  suggests an outline from the headings of FILE.pdf, ignoring the outline it has:
       lines set apart from the body text (larger, bolder, numbered, with space above), not
       running heads, captions or contents, grouped into styles, each style a level. Prints
       it as show does (with --text, as show --text does), each item at its heading's line;
       with -o, writes it into OUT.pdf, a copy of FILE.pdf, in place of its outline. The
       styles found and what each gave are said on standard error.

--password-file reads the password that opens FILE.pdf from the first line of PASSWORD_FILE,
       or of standard input when it is -. A password is never taken on the command line,
       where other users of the machine could read it.

Damage that qpdf repaired while reading, bookmarks or pages that could not be read, and
bookmarks that lead to no page are reported on standard error, one line for each kind. A save
that would lose pages is refused.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 for bad usage.
)";

// Bad usage: exit 2. Anything else that fails exits 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arguments arrive in the locale's 8-bit encoding, so they are decoded as such. The contents of a
// text file are decoded as UTF-8 instead, whatever the locale.
QString pathOf(const std::string& argument) {
    return QString::fromLocal8Bit(argument.c_str());
}

// Gives the whole file as bytes. The commands read a PDF once through here and pass the same bytes
// to each later step, so that checking, reading and writing work on one state of the file.
QByteArray readFile(const std::string& path) {
    return WholeFile::read(pathOf(path));
}

// The first line of the file, or of standard input for "-", without its line end.
std::string readPassword(const std::string& path) {
    std::string line;
    // Only one line is taken from standard input. Where it ends without any, the password stays
    // empty, just as when the option is not given.
    if (path == "-") {
        std::getline(std::cin, line);
    } else {
        // A split gives at least one part, even for an empty file, so first() has something to
        // return. Of "secret\nnote\n" it is "secret".
        line = readFile(path).split('\n').first().toStdString();
    }
    // A file with Windows line ends leaves a carriage return after the split at the line feed, and
    // it would count as part of the password. One is removed and nothing else is trimmed: spaces
    // at either end belong to the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// Takes --password-file FILE out of the arguments and gives the password it holds.
std::string takePassword(std::vector<std::string>& args) {
    // Stays empty when the option does not occur. When it occurs more than once, each file is read
    // and the last one decides.
    std::string password;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--password-file") {
            // The option stands last, so there is no value to take. Without this check the next
            // line would read past the end of the arguments.
            if (i + 1 == args.size()) {
                throw UsageError("--password-file needs a file name, or - for standard input");
            }
            password = readPassword(args[i + 1]);
            // Both the option and its value go, because the commands refuse an option they do not
            // know and would count the value as one of their files.
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
            // The next argument has moved into place i, so the step back cancels the loop's
            // increment. With {"--password-file", "p", "a.pdf"} the erase leaves {"a.pdf"}, and i
            // wraps below 0 and comes back to 0 with ++i, which is well defined for an unsigned
            // type.
            --i;
        }
    }
    return password;
}

// The service's failure with the file's name, and the way out when a password is missing.
std::runtime_error failureOf(const std::string& file, const std::exception& e) {
    // The exception is returned and not thrown, so that each caller's catch block says throw
    // itself. The result is a plain runtime_error whatever came in, so main exits 1 for it. Call
    // it once per failure: a second pass would put the file name in front again.
    std::string message = file + ": " + e.what();
    if (const auto* locked = dynamic_cast<const PdfPasswordError*>(&e);
        locked != nullptr && !locked->passwordGiven()) {
        // The hint is added only where no password was given. After a wrong one the user already
        // knows the option.
        message += " (give it with --password-file)";
    }
    return std::runtime_error(message);
}

// Writes one remark to standard error, which keeps standard output clean for JSON or text that
// another program reads. Titles and file names from outside end up in these lines, so they pass
// through the escaping first.
void warn(const std::string& line) {
    std::cerr << "quirewell-outline: " << ReadableText::escaped(line) << '\n';
}

// The PDF as the outline service reads it; a failure names the file.
LoadedPdf loadPdf(const std::string& file, const QByteArray& bytes, const std::string& password) {
    try {
        return PdfOutlineService::load(bytes, password);
    } catch (const std::exception& e) {
        throw failureOf(file, e);
    }
}

void warnAbout(const std::string& file, const std::vector<std::string>& warnings) {
    for (const auto& warning : warnings) {
        warn(file + ": " + warning);
    }
}

// Prints the document's page count and printed page numbers, with `items` as its outline, as
// JSON; the outline an item at a time, so that a big one is never held whole as text.
void printOutlineJson(const LoadedPdf& loaded, const OutlineList& items, bool showOutlineOnOpen) {
    // Only the small head is built as a JSON value. The outline is left out of it and streamed
    // into the still open object further down.
    Json head = Json::object();
    head["pageCount"] = loaded.pageCount;
    // The key is written only when true, so a PDF that opens without its outline shown gives no
    // such key, rather than false.
    if (showOutlineOnOpen) {
        head["showOutlineOnOpen"] = true;
    }
    if (!loaded.pageLabels.empty()) {
        head["pageLabels"] = loaded.pageLabels.toJson();
    }
    std::string text = head.dump(2);
    // The dump ends in a line feed and the closing brace, and both are cut so that the object can
    // go on. For 12 pages "{\n  \"pageCount\": 12\n}" becomes "{\n  \"pageCount\": 12". Line feeds
    // inside strings are escaped in JSON, so the last real one is the one before the brace. The
    // head must never be empty: an empty object is dumped as "{}" with no line feed to find.
    text.resize(text.rfind('\n'));
    std::cout << text << ",\n  \"outline\": ";
    // Where items came from matters only to the editor's change tracking.
    OutlineJsonPrinter::print(std::cout, items, OriginKeys::none, &loaded.pageLabels, 1);
    // Closes the object whose brace was cut from the head above.
    std::cout << "\n}\n";
}

// Takes its arguments by value, since the options are erased from the list until only the file
// name should remain. --text may stand before or after the file.
int show(std::vector<std::string> args) {
    const std::string password = takePassword(args);
    const auto textOption = std::find(args.begin(), args.end(), std::string("--text"));
    const bool asText = textOption != args.end();
    if (asText) {
        args.erase(textOption);
    }
    if (args.size() != 1) {
        throw UsageError("show takes one PDF file");
    }
    const QByteArray bytes = readFile(args[0]);
    const LoadedPdf loaded = loadPdf(args[0], bytes, password);
    // Said before the outline is printed, and also when the outline turns out empty, so that a
    // damaged file is not mistaken for one without bookmarks.
    warnAbout(args[0], loaded.warnings);
    if (asText) {
        std::cout << OutlineTextForm::write(loaded.outline, &loaded.pageLabels).toStdString();
        return 0;
    }
    printOutlineJson(loaded, loaded.outline, loaded.showOutlineOnOpen);
    return 0;
}

// What an outline file asks for, on its way from readOutline to apply. An unset optional means
// that the file does not mention the matter, which is different from a value that is empty or
// false: "pageLabels": [] sets the optional to an empty list.
struct OutlineFile {
    OutlineList outline;
    std::optional<PageLabels> pageLabels;  // when the file gives them
    std::optional<bool> showOutlineOnOpen; // when the file gives it
    std::vector<std::string> said;         // what is written otherwise than the file gives it
};

// Strict, unlike the reading of the editor's own messages: a person wrote this file, and an
// element skipped without a word would be a bookmark lost without a word.
OutlineFile readOutline(const std::string& path) {
    Json json = JsonFile::read(pathOf(path));
    OutlineFile read;
    // Points into json and is never a copy, so json has to outlive its use and must not be changed
    // meanwhile. For a bare array it stays on the whole document.
    const Json* outline = &json;
    std::string root;
    if (json.is_object() && json.contains("outline")) {
        outline = &json["outline"];
        root = "outline";
    }
    // Also catches an object without "outline", since the pointer then still stands on that
    // object. The message names the file itself because the catch block that adds the name begins
    // only below.
    if (!outline->is_array()) {
        throw std::runtime_error(path + " must hold an array of outline items, or an object with "
                                        "\"outline\"");
    }
    try {
        read.outline = OutlineItem::listFromJsonStrict(*outline, root);
        if (json.is_object() && json.contains("showOutlineOnOpen")) {
            const Json& value = json["showOutlineOnOpen"];
            // A wrong type is refused and not converted: 1 or "true" is an error here. The
            // exception is caught a few lines down, where the file's name is put in front.
            if (!value.is_boolean()) {
                throw std::invalid_argument("\"showOutlineOnOpen\" must be true or false");
            }
            read.showOutlineOnOpen = value.get<bool>();
        }
        if (json.is_object() && json.contains("pageLabels")) {
            // The reading adds to read.said what it takes otherwise than the file gives it. The
            // apply command reports those lines once the PDF is written.
            read.pageLabels = PageLabels::fromJsonStrict(json["pageLabels"], read.said);
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return read;
}

int apply(std::vector<std::string> args) {
    const std::string password = takePassword(args);
    std::vector<std::string> files;
    std::string out;
    bool append = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 == args.size()) {
                throw UsageError(args[i] + " needs a file name");
            }
            out = args[++i];
        } else if (args[i] == "--append") {
            // A lone "-" is not an option and counts as a file name, while any other argument that
            // starts with a dash and is not known is refused. A mistyped option therefore never
            // passes for a file.
            append = true;
        } else if (args[i].starts_with("-") && args[i] != "-") {
            throw UsageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    // Order decides which file is which: the first is the PDF, the second the outline. The options
    // may stand anywhere between them.
    if (files.size() != 2 || out.empty()) {
        throw UsageError("apply takes a PDF file, an outline file and -o OUT.pdf");
    }
    const QByteArray bytes = readFile(files[0]);
    const OutlineFile file = readOutline(files[1]);
    const OutlineList& given = file.outline;
    // Both lists are kept: the trimmed one is written, while the remarks at the end need the list
    // as it was given, to tell what differs from it.
    const OutlineList items = OutlineItem::trimmedList(given);
    QByteArray written;
    std::vector<std::string> warnings;
    try {
        // The parameter says whether to replace, hence the negated append. The two optionals go on
        // unset when the outline file does not give them.
        written = PdfOutlineService::writeOutlinesSync(bytes, items, !append, password, &warnings,
                                                       file.pageLabels, file.showOutlineOnOpen);
    } catch (const std::exception& e) {
        throw failureOf(files[0], e);
    }
    // Reached only when the whole new PDF stands in memory. Any earlier failure has left the
    // function by an exception, and OUT.pdf has not been touched.
    WholeFile::writeAtomically(pathOf(out), written);
    // Said once the file is written, since they say what it holds. Pages are said by the
    // writer, which knows the page count.
    for (const QString& said : SavedValues::of(given, 0).sentences(true)) {
        warn(files[1] + ": " + said.toStdString());
    }
    for (const std::string& said : file.said) {
        warn(files[1] + ": " + said);
    }
    warnAbout(files[0], warnings);
    return 0;
}

// A table of contents as text, and the PDF pages it was read from (none for a text file).
struct ContentsText {
    QString text;
    // The default range, 0 to -1, ends before it starts and so holds no page. A contents read from
    // a text file keeps it, since no page of the PDF is then known to be the contents itself.
    int from = 0;
    int to = -1;
};

// The contents read from pages of the PDF as they are laid out; `pages` none finds them.
ContentsText contentsFromPages(const std::string& file, const QByteArray& bytes,
                               const std::string& password, int pageCount,
                               std::optional<std::pair<int, int>> pages) {
    // The errors thrown inside carry no file name on purpose: the catch block at the end adds it
    // for them and for the services' own failures alike.
    try {
        if (!pages) {
            pages = ContentsPages::find(bytes, password, pageCount);
            if (!pages) {
                throw std::runtime_error(
                    "no pages near the front read as a table of contents (give --contents-pages "
                    "A-B)");
            }
            warn(file + ": the contents were read from PDF pages " + std::to_string(pages->first) +
                 "-" + std::to_string(pages->second));
        }
        // Only the upper end is checked here. That the range starts at 1 or later and does not run
        // backwards was settled when the arguments were parsed.
        if (pages->second > pageCount) {
            throw std::runtime_error("the PDF has " + std::to_string(pageCount) + " pages");
        }
        const ContentsLayout::Read read =
            ContentsPages::read(bytes, password, pages->first, pages->second);
        if (read.leftOutCount > 0) {
            // The full count is given, but at most three of the lines as samples; mid() simply
            // gives fewer when there are fewer.
            warn(file + ": " + std::to_string(read.leftOutCount) +
                 " lines left out as running heads, such as \"" +
                 read.leftOut.mid(0, 3).join(QStringLiteral("\", \"")).toStdString() + "\"");
        }
        const std::string named =
            "PDF pages " + std::to_string(pages->first) + "-" + std::to_string(pages->second);
        // Two failures are kept apart: pages that give no text at all, and pages that have text
        // but not one line ending in a page number. The second suggests that the wrong pages were
        // named.
        if (read.text.trimmed().isEmpty()) {
            throw std::runtime_error(named + " hold no text to read");
        }
        if (read.pagedEntries == 0) {
            throw std::runtime_error(named + " hold no contents: no line ends in a page number");
        }
        // The page range goes along with the text, so that the later search for titles knows which
        // pages are the contents, where the titles stand as well.
        return {read.text, pages->first, pages->second};
    } catch (const std::exception& e) {
        throw failureOf(file, e);
    }
}

// The text of the document's pages, each read once when first asked for; empty where it
// cannot be read.
class DocumentText {
public:
    DocumentText(const QByteArray& bytes, const std::string& password)
        : _bytes(bytes), _password(password) {}

    // Gives a reference into the map. Map entries keep their place when others are added, so it
    // stays valid as long as this object lives, also while further pages are asked for.
    const QString& page(int page) {
        const auto known = _pages.find(page);
        if (known != _pages.end()) {
            return known->second;
        }
        if (!_tried) {
            // Set before the attempt, so that a reader that cannot be made is tried once and not
            // again for each page. From then on the pages not yet known are remembered as empty
            // text, and the titles looked for there are simply not found.
            _tried = true;
            try {
                _reader = std::make_unique<PageTextReader>(_bytes, _password);
            } catch (const std::exception&) {
                _reader.reset();
            }
        }
        return _pages[page] = _reader ? _reader->plainText(page) : QString();
    }

private:
    QByteArray _bytes;
    std::string _password;
    bool _tried = false;
    std::unique_ptr<PageTextReader> _reader;
    std::map<int, QString> _pages;
};

// The contents read through the PDF's printed page numbers where they fit it, else through the
// offset the document's text agrees on; what was found is said. Where nothing agrees, nothing
// is read unless `lenient`.
ContentsImport::Read readWithFoundOffset(const std::string& file, const ContentsText& contents,
                                         const LoadedPdf& loaded, ContentsParser::Options options,
                                         DocumentText& document, bool lenient) {
    // Shared by the checks below, which may ask for the same page several times. The text comes
    // from the document's store, so a repeated question costs a lookup and not another reading of
    // the PDF.
    const auto pageText = [&](int page) { return document.page(page); };
    // Words the evidence for a reading: 8 titles found of 10 looked for give "8 of 10 titles found
    // there".
    const auto said = [](const ContentsImport::Offset& found, const char* where) {
        return std::to_string(found.agreed.size()) + " of " + std::to_string(found.asked) +
               " titles found " + where;
    };
    ContentsImport::Read read;
    ContentsImport::Offset labelled;
    // First reading, through the PDF's own page numbers, with a count of the titles that really
    // stand on the pages it gives. Without page numbers, labelled stays empty and takes no part
    // below.
    if (!loaded.pageLabels.empty()) {
        options.labels = &loaded.pageLabels;
        read = ContentsImport::read(contents.text, options);
        // An outline in the form of show --text, or a text without entries, goes back as it is: no
        // offset is looked for and nothing is said.
        if (read.textForm || read.entries.empty()) {
            return read;
        }
        labelled = ContentsImport::checkPages(read.entries, pageText, contents.from, contents.to);
        // Without this the second reading would go through the page numbers again and be compared
        // with itself. The pointer is to the caller's document, and options is a copy, so the
        // caller's options are unchanged.
        options.labels = nullptr;
    }
    ContentsImport::Read byOffset = ContentsImport::read(contents.text, options);
    if (byOffset.textForm || byOffset.entries.empty()) {
        return byOffset;
    }
    ContentsImport::Offset found = ContentsImport::findOffset(byOffset.entries, loaded.pageCount,
                                                              pageText, contents.from, contents.to);
    // The printed page numbers, unless an offset puts clearly more titles on their pages.
    if (found.offset && !loaded.pageLabels.empty()) {
        // The contents are read again with the offset and checked by the same function as the
        // first reading, so that the two counts can be compared. The message then gives both out
        // of the same number of titles.
        options.offset = *found.offset;
        byOffset = ContentsImport::read(contents.text, options);
        found.agreed =
            ContentsImport::checkPages(byOffset.entries, pageText, contents.from, contents.to)
                .agreed;
        found.asked = labelled.asked;
    }
    // An offset has to win by at least three titles. With 5 found through the page numbers, an
    // offset that finds 7 loses, as 7 <= 5 + 2, and one that finds 8 wins. A smaller lead may be
    // chance, since a title can also occur on a page by accident.
    if (!loaded.pageLabels.empty() &&
        (!found.offset || found.agreed.size() <= labelled.agreed.size() + 2)) {
        // Where the text tells nothing (no text, or no title found), there is nothing to say.
        if (!labelled.agreed.empty()) {
            warn(file + ": printed page numbers read through the PDF's page numbers: " +
                 said(labelled, "on their pages"));
        }
        return read;
    }
    // Only a PDF without page numbers gets this far with no offset, since the branch above has
    // returned for the others. That is what makes the wording of both messages true.
    if (!found.offset) {
        if (!lenient) {
            throw std::runtime_error(
                file +
                ": the PDF prints no page numbers, and its text agrees on no offset: give --offset "
                "N "
                "(PDF page = printed page + N), or --lenient to read printed pages as PDF pages");
        }
        warn(file +
             ": the PDF prints no page numbers, and its text agrees on no offset: printed pages "
             "read as PDF pages");
        // The reading made before any offset was looked for, which takes a printed page as the PDF
        // page.
        return byOffset;
    }
    warn(file + ": " +
         std::string(
             loaded.pageLabels.empty() ? "" : "the PDF's page numbers do not fit the contents: ") +
         "printed page 1 is PDF page " + std::to_string(*found.offset + 1) + ": " +
         said(found, "there"));
    // With page numbers, the reading through the offset is made above, to be checked.
    if (loaded.pageLabels.empty()) {
        options.offset = *found.offset;
        byOffset = ContentsImport::read(contents.text, options);
    }
    return byOffset;
}

// A PDF whose outline comes from a table of contents as text, or from an outline as
// `show --text` prints it.
int importText(std::vector<std::string> args) {
    const std::string password = takePassword(args);
    std::vector<std::string> files;
    std::string out;
    bool append = false;
    bool lenient = false;
    // Unset is not the same as 0: --offset 0 states that printed and PDF pages agree and turns the
    // search off, while leaving the option out starts it.
    std::optional<int> offset;
    std::optional<std::string> contentsPages;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (i + 1 == args.size()) {
                throw UsageError(args[i] + " needs a file name");
            }
            out = args[++i];
        } else if (args[i] == "--offset") {
            if (i + 1 == args.size()) {
                throw UsageError("--offset needs a number");
            }
            const std::optional<int> n = PageNumber::parse(QString::fromStdString(args[++i]));
            if (!n) {
                throw UsageError("--offset needs a number, not " + args[i]);
            }
            offset = n;
        } else if (args[i] == "--contents-pages") {
            if (i + 1 == args.size()) {
                throw UsageError("--contents-pages needs pages, as 3-5, or auto");
            }
            contentsPages = args[++i];
        } else if (args[i] == "--append") {
            append = true;
        } else if (args[i] == "--lenient") {
            lenient = true;
        } else if (args[i].starts_with("-") && args[i] != "-") {
            throw UsageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    // The contents come either from a text file or from the PDF's own pages, so one file fewer is
    // expected with --contents-pages. The use of files[1] further down relies on this check.
    if (files.size() != (contentsPages ? 1 : 2) || out.empty()) {
        throw UsageError(contentsPages
                             ? "import-text with --contents-pages takes a PDF file and -o OUT.pdf"
                             : "import-text takes a PDF file, a text file and -o OUT.pdf");
    }
    std::optional<std::pair<int, int>> pagesGiven;
    // With "auto" the range stays unset, which contentsFromPages takes as the request to look for
    // the pages itself.
    if (contentsPages && *contentsPages != "auto") {
        const QStringList ends = QString::fromStdString(*contentsPages).split(u'-');
        const std::optional<int> from = PageNumber::parse(ends.value(0));
        // A single number is a range of one page: "4" reads as 4 to 4. Refused are "5-3", which
        // runs backwards, "0-2", which starts before the first page, and "1-2-3", which has three
        // parts.
        const std::optional<int> to = ends.size() == 1 ? from : PageNumber::parse(ends.value(1));
        if (ends.size() > 2 || !from || !to || *from < 1 || *to < *from) {
            throw UsageError("--contents-pages needs pages, as 3-5, or auto, not " +
                             *contentsPages);
        }
        pagesGiven = std::pair{*from, *to};
    }
    const QByteArray bytes = readFile(files[0]);
    const LoadedPdf loaded = loadPdf(files[0], bytes, password);
    const ContentsText contents =
        contentsPages ? contentsFromPages(files[0], bytes, password, loaded.pageCount, pagesGiven)
                      : ContentsText{QString::fromUtf8(readFile(files[1])), 0, -1};
    // The file that the remarks about the contents name: the PDF when its own pages were read,
    // else the text file.
    const std::string source = contentsPages ? files[0] : files[1];
    DocumentText document(bytes, password);
    ContentsParser::Options options;
    options.pageCount = loaded.pageCount;
    // Lets the reader of the contents ask whether a title stands on a page. The function holds a
    // reference to document, which therefore has to outlive options and its copies.
    options.titleOn = [&](const QString& title, int page) {
        return ContentsImport::standsIn(title, document.page(page));
    };
    ContentsImport::Read read;
    // A given offset is taken at its word: it is neither checked against the text nor weighed
    // against the PDF's page numbers.
    if (offset) {
        options.offset = *offset;
        read = ContentsImport::read(contents.text, options);
    } else {
        read = readWithFoundOffset(files[0], contents, loaded, options, document, lenient);
    }
    // Only these two members are moved out. The entries and the problem lines stay in read and are
    // still needed below.
    const OutlineList items = std::move(read.items);
    const QStringList problems = std::move(read.problems);
    // Read from pages, a line is named by its title: the text it stands in is not shown.
    std::map<int, QString> titles;
    for (const ContentsParser::Entry& entry : read.entries) {
        titles[entry.line] = entry.title;
    }
    for (qsizetype i = 0; i < problems.size(); ++i) {
        QString problem = problems[i];
        const std::size_t at = std::size_t(i);
        // The two lists run in parallel, problem i belonging to line problemLines[i]. A problem
        // with no such line, or whose line gave no entry, keeps its wording.
        if (contentsPages && at < read.problemLines.size() &&
            titles.count(read.problemLines[at]) != 0) {
            problem.replace(QRegularExpression(QStringLiteral("^Line [0-9]+")),
                            QStringLiteral("entry “%1”").arg(titles[read.problemLines[at]]));
        }
        warn(source + ": " + problem.toStdString());
    }
    // Comes after the loop, so that one run names every problem and not just the first. With
    // --lenient they remain remarks and the outline is written.
    if (!problems.isEmpty() && !lenient) {
        throw std::runtime_error(source + ": nothing was written (--lenient writes it anyway)");
    }
    QByteArray written;
    std::vector<std::string> warnings;
    try {
        written = PdfOutlineService::writeOutlinesSync(bytes, OutlineItem::trimmedList(items),
                                                       !append, password, &warnings);
    } catch (const std::exception& e) {
        throw failureOf(files[0], e);
    }
    WholeFile::writeAtomically(pathOf(out), written);
    warnAbout(files[0], warnings);
    return 0;
}

// An outline suggested from the document's headings.
int headings(std::vector<std::string> args) {
    const std::string password = takePassword(args);
    bool asText = false;
    std::string out;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--text") {
            asText = true;
        } else if (args[i] == "-o") {
            if (i + 1 >= args.size()) {
                throw UsageError("-o needs a file");
            }
            out = args[++i];
        } else if (args[i].starts_with("-") && args[i] != "-") {
            throw UsageError("unknown option " + args[i]);
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 1) {
        throw UsageError("headings takes one PDF file");
    }
    const QByteArray bytes = readFile(files[0]);
    // The document's own outline is not used here. What is needed from this reading is the page
    // count, the printed page numbers and the warnings.
    const LoadedPdf loaded = loadPdf(files[0], bytes, password);
    // Damage is said as show says it; a write says it itself.
    if (out.empty()) {
        warnAbout(files[0], loaded.warnings);
    }
    HeadingOutline::Found found;
    try {
        found = DocumentHeadings::find(bytes, password);
    } catch (const std::exception& e) {
        throw failureOf(files[0], e);
    }
    // Styles that were not taken are listed too, as "left out", so that the user can see why a
    // kind of line is missing from the outline.
    for (const HeadingOutline::Style& style : found.styles) {
        warn(files[0] + ": " + (style.on ? "level " + std::to_string(style.level) : "left out") +
             ": " + style.describe().toStdString() + " (" + style.font.toStdString() + "), " +
             std::to_string(style.count) + (style.count == 1 ? " heading" : " headings") +
             ", as “" + style.sample.toStdString() + "”");
    }
    if (found.headings.empty()) {
        // A remark and not an error: the command goes on and still exits 0 if nothing else fails.
        warn(files[0] + ": no line stands out from the body text as a heading");
    }
    const OutlineList items = HeadingOutline::build(found);
    if (!out.empty()) {
        QByteArray written;
        std::vector<std::string> warnings;
        try {
            // Replaces without asking, since the suggestion stands in place of the old outline.
            // There is no --append for this command.
            written = PdfOutlineService::writeOutlinesSync(bytes, items, true, password, &warnings);
        } catch (const std::exception& e) {
            throw failureOf(files[0], e);
        }
        WholeFile::writeAtomically(pathOf(out), written);
        warnAbout(files[0], warnings);
        return 0;
    }
    if (asText) {
        std::cout << OutlineTextForm::write(items, &loaded.pageLabels).toStdString();
        return 0;
    }
    // The flag is false because it belongs to the outline the PDF came with, not to a suggested
    // one. The page count and the page numbers are still the document's.
    printOutlineJson(loaded, items, false);
    return 0;
}

// The last word on a failure, used only by main. Line feeds become spaces, so that a message of
// several lines still takes one line on standard error.
void fail(const char* message) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::cerr << "quirewell-outline: " << ReadableText::message(line) << '\n';
}

// Output that did not reach its file is a failure: "show > /dev/full" must not exit 0.
void checkStandardOutput() {
    // Cleared first, so that a value left by some earlier call is not given as the reason. If the
    // stream had already failed before this point, the flush may do nothing and errno stays 0; the
    // message then says just "write error".
    errno = 0;
    // Small output may still sit in the buffer, and its failure shows only when it is written out.
    // Both the C++ stream and the C one beneath it are asked.
    std::cout.flush();
    if (!std::cout || std::ferror(stdout) != 0) {
        const int error = errno;
        throw std::runtime_error(std::string("cannot write to standard output: ") +
                                 (error != 0 ? std::strerror(error) : "write error"));
    }
}

// Picks the command by its first argument and passes on the others. Each command gets a copy of
// its own that it may take apart.
int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("no command given (try --help)");
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << "quirewell-outline " << buildInfo::version << '\n' << buildInfo::licenceNotice;
        return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "show") {
        return show(rest);
    }
    if (args[0] == "apply") {
        return apply(rest);
    }
    if (args[0] == "import-text") {
        return importText(rest);
    }
    if (args[0] == "headings") {
        return headings(rest);
    }
    throw UsageError("unknown command " + args[0] + " (try --help)");
}

} // namespace

int main(int argc, char* argv[]) {
    // Past a file-size limit, a write fails with "File too large" instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    PdfDocument::leaveReleasesToExit();
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The output is checked after the command and inside the try block, so a failed write
        // turns a status of 0 into 1. Commands that print nothing pass the same check.
        const int status = run(args);
        checkStandardOutput();
        return status;
    } catch (const UsageError& e) {
        // UsageError is itself a std::exception, so its handler has to stand first; after the
        // general one it would never be reached and bad usage would exit 1.
        fail(e.what());
        return 2;
    } catch (const std::exception& e) {
        fail(e.what());
        return 1;
    }
}
