// Writes FOLDER/Book.pdf and, in the drafts folder of the HOME it runs with, a recovery draft
// of that path made for another file (another page count), so that opening the book asks
// whether to apply it.
#include "store/outline_draft_store.h"

#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string>

using namespace quirewell;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: write_foreign_draft FOLDER\n", stderr);
        return 2;
    }
    const QString path = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath("Book.pdf");
    // Enough rows that the list makes, reuses and lets go of row widgets as they change.
    constexpr int pages = 40;
    std::string inFile;
    std::string drafted;
    for (int k = 1; k <= pages; ++k) {
        inFile += "Chapter " + std::to_string(k) + " @" + std::to_string(k) + "\n";
        if (k % 3 != 0) {
            drafted += "Part " + std::to_string(k) + "<-Chapter " + std::to_string(k) + " @" +
                       std::to_string(k) + "\n";
            drafted += "  Note " + std::to_string(k) + " @" + std::to_string(k) + "\n";
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(testing::PdfBuilder().addPages(pages).addOutline(inFile).build()) < 0 ||
        !file.flush()) {
        std::fprintf(stderr, "write_foreign_draft: cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    OutlineDraft draft;
    draft.savedAt = QDateTime::currentDateTime();
    draft.path = path;
    draft.pageCount = pages + 59;
    const OutlineList baseline = testing::parseOutline(inFile);
    OutlineItem::numberOrigins(baseline);
    draft.outline = testing::parseEditedOutline(baseline, drafted);
    if (const auto problem = testing::runTask(OutlineDraftStore::save(draft))) {
        std::fprintf(stderr, "write_foreign_draft: %s\n", qPrintable(problem->message()));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
