// How well the outline suggested from a document's headings agrees with the bookmarks the
// document has, scored as the structure-detection shared tasks do (HeadingScore), per file and
// summed over all; and how fast the headings are read, in pages a second.
//
//   headings_accuracy FILE.pdf ...
//   headings_accuracy --list FILES.txt     (one path a line; # starts a comment)
#include "model/heading_outline.h"
#include "pdf/document_headings.h"
#include "pdf/page_text_reader.h"
#include "pdf/pdf_outline_service.h"
#include "store/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

using namespace quirewell;

namespace {

// Gives the paths back in the order they stand, with duplicates kept, so a file named twice is
// scored twice. Throws if the list can't be opened.
std::vector<std::string> listed(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<std::string> files;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Trimming first takes off a carriage return left by the split and lets an indented #
        // start a comment. A # further along the line stays part of the path.
        const QByteArray line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('#')) {
            files.push_back(line.toStdString());
        }
    }
    return files;
}

// Takes a fraction, not a percentage: 0.873 comes out as 87.3%.
std::string percent(double x) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100 * x);
    return text;
}

// Prints one table row, whose cells must keep the order of the header in main. `rest` closes the
// row: the caller passes the last cell with its own bar, as in " 300 |", or a bare " |" to leave
// the speed empty, as the total does.
void row(const std::string& name, const HeadingScore& s, const std::string& rest) {
    std::cout << "| " << name << " | " << s.all.reference << " | " << s.all.suggested << " | "
              << percent(s.top.f1()) << " | " << percent(s.topLevelAccuracy()) << " | "
              << percent(s.all.f1()) << " | " << percent(s.all.levelAccuracy()) << " | "
              << s.top.matched << "/" << s.top.suggested << "/" << s.top.reference << " | "
              << s.topLevelOk << "/" << s.topMatched << " |" << rest << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    // --lines FILE.pdf PAGE: the page's lines as the finder sees them, to see why one is taken.
    if (argc == 4 && std::string(argv[1]) == "--lines") {
        const QByteArray bytes = WholeFile::read(QString::fromLocal8Bit(argv[2]));
        const PageTextReader reader(bytes, "");
        const HeadingOutline::Page page =
            HeadingOutline::summarise(reader.read(std::atoi(argv[3]), true));
        std::printf("listing %d\n", int(page.listing));
        for (const HeadingOutline::Line& line : page.lines) {
            // Font and text are cut as QStrings, before the conversion, so the cut doesn't fall
            // inside a UTF-8 sequence. The temporary byte arrays live until printf returns, which
            // keeps the constData pointers valid. A space above of -999 stands for a line that has
            // no value there.
            std::printf("%6.1f %5.1f c%d %-22s %5.2f %c%c share %.2f above %6.1f | %s\n",
                        line.box.top(), line.box.left(), line.column,
                        line.font.left(22).toUtf8().constData(), line.size, line.bold ? 'B' : '-',
                        line.italic ? 'I' : '-', line.styleShare, line.spaceAbove.value_or(-999),
                        line.text.left(90).toUtf8().constData());
        }
        return 0;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc) {
            const std::vector<std::string> more = listed(argv[++i]);
            files.insert(files.end(), more.begin(), more.end());
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::cerr << "usage: headings_accuracy (FILE.pdf | --list FILES.txt) ...\n";
        return 2;
    }
    std::cout
        << "| File | Bookmarks | Suggested | F1, levels 1-2 | Level accuracy, 1-2 | F1, all "
           "| Level accuracy, all | Matched/suggested/bookmarks, 1-2 | Right level/matched, 1-2 "
           "| Pages a second |\n"
        << "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // Sums the counts of the files, not their percentages, so a file with many bookmarks weighs
    // more: 9/10 and 50/100 right levels add up to 59/110 in the total row.
    HeadingScore total;
    int scored = 0;
    for (const std::string& path : files) {
        const QString name = QFileInfo(QString::fromStdString(path)).completeBaseName();
        // A file that can't be read or scored gets an error row and the run goes on; the sums come
        // after the scoring, so it adds nothing to the total.
        try {
            const QByteArray bytes = WholeFile::read(QString::fromStdString(path));
            const LoadedPdf loaded = PdfOutlineService::load(bytes, "");
            // Without bookmarks there is nothing to compare with, so the file is left out of both
            // the total and its count of files.
            if (loaded.outline.empty()) {
                std::cout << "| " << name.toStdString() << " | no bookmarks |\n";
                continue;
            }
            // Only the finding is timed: reading the file, loading its bookmarks, building the
            // outline and scoring stay outside.
            const auto start = std::chrono::steady_clock::now();
            const HeadingOutline::Found found = DocumentHeadings::find(bytes, "");
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const HeadingScore score =
                HeadingScore::score(loaded.outline, HeadingOutline::build(found));
            total.all += score.all;
            total.top += score.top;
            total.topMatched += score.topMatched;
            total.topLevelOk += score.topLevelOk;
            ++scored;
            char speed[32];
            std::snprintf(speed, sizeof speed, " %.0f |", loaded.pageCount / seconds);
            row(name.toStdString(), score, speed);
        } catch (const std::exception& e) {
            std::cout << "| " << name.toStdString() << " | error: " << e.what() << " |\n";
        }
    }
    row("total (" + std::to_string(scored) + " files)", total, " |");
    return 0;
}
