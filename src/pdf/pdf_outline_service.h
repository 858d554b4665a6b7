#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"
#include "pdf/loaded_pdf.h"

#include <QByteArray>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

class QPDF;

namespace quirewell {

class PdfDocument;

// What the background writer is handed: values only, so it shares nothing with the editor.
struct OutlineWriteMessage {
    QByteArray inputBytes;
    bool replaceExisting = true;
    Json outline = Json::array();          // item maps, as OutlineItem::toJson writes them
    std::string password;                  // the one that opens the input; empty for none
    std::optional<PageLabels> pageLabels;  // written when given, else the file's are kept
    std::optional<bool> showOutlineOnOpen; // written when given, else the file's is kept
};

// Reads and writes PDF outlines. Stateless; every call parses its own copy of the document.
class PdfOutlineService {
public:
    // Throws PdfError (message readable after "Could not load PDF: ") when the bytes cannot be
    // read as a PDF.
    // Throws PdfPasswordError when the PDF needs a password that was not given.
    static LoadedPdf load(const QByteArray& bytes, const std::string& password = {});
    // load on a document already opened, however its pages were found.
    static LoadedPdf read(PdfDocument& document);

    // What a reading in parts hands on as it goes, each on the reading's thread.
    struct Parts {
        // The document without its outline: its page count, printed page numbers, page mode.
        std::function<void(LoadedPdf head)> head;
        // The top-level items, each without what is below it.
        std::function<void(OutlineList items)> topLevel;
        // Top-level items from place `from` on, each whole, with its origin and those below.
        std::function<void(std::size_t from, OutlineList items)> whole;
        // Asked between parts; true ends the reading, which then returns nothing of use.
        std::function<bool()> stopped;
    };
    struct PartsRead {
        // The damage found, as load says it.
        std::vector<std::string> warnings;
        // Where the parts may not be what reading the document whole gives (qpdf repaired
        // something on the way, a list of bookmarks links back), it is read anew as load
        // reads it: this replaces whatever the parts gave.
        std::optional<LoadedPdf> whole;
    };
    // load, with the outline handed on in parts as it is read, so that a window can show a
    // big one as it comes. Throws as load does, before any part is handed on.
    static PartsRead loadInParts(const QByteArray& bytes, const std::string& password,
                                 const Parts& parts);

    // A complete rewrite of the document whose outline holds the items: after the old
    // top-level entries, or instead of them when replaceExisting is set.
    // A PDF protected by a password is written encrypted as it was, with the same passwords
    // and permissions. Throws PdfError, before anything is written, when the result would lose
    // pages that could not be read. Damage found on the way goes to warnings, as load gives it,
    // and so do pages written other than the items give them. Page labels given replace the
    // catalog's /PageLabels (none removes them); without, the file's are kept as they are.
    // `showOutlineOnOpen`, when given, sets whether the PDF opens with its outline shown (the
    // catalog's /PageMode /UseOutlines); without, the file's /PageMode stays.
    static QByteArray writeOutlinesSync(const QByteArray& bytes, const OutlineList& items,
                                        bool replaceExisting, const std::string& password = {},
                                        std::vector<std::string>* warnings = nullptr,
                                        const std::optional<PageLabels>& pageLabels = std::nullopt,
                                        std::optional<bool> showOutlineOnOpen = std::nullopt);

    // writeOutlinesSync on the thread pool. The items are encoded here, on the calling thread.
    static QCoro::Task<QByteArray> writeOutlines(QByteArray bytes, const OutlineList& items,
                                                 bool replaceExisting, std::string password = {},
                                                 std::optional<PageLabels> pageLabels = {},
                                                 std::optional<bool> showOutlineOnOpen = {});

    // The worker's side of writeOutlines: rebuilds the items from the message and writes.
    static QByteArray writeOutlinesInBackground(OutlineWriteMessage message);

private:
    // What read gives but the outline: page count, printed page numbers and page mode, with
    // what reading the page numbers found.
    static LoadedPdf _withoutOutline(PdfDocument& document);
    // writeOutlinesSync on an opened document; every object of it is let go on return.
    static QByteArray _writeWithOutline(PdfDocument& document, const OutlineList& items,
                                        bool replaceExisting, std::vector<std::string>* warnings,
                                        const std::optional<PageLabels>& pageLabels,
                                        std::optional<bool> showOutlineOnOpen);
    // Drops trailer entries that refer to objects which do not exist or cannot be read, and an
    // /ID that is not a pair of strings.
    static void _removeInvalidTrailerReferences(QPDF& pdf);
};

} // namespace quirewell
