#pragma once

#include "model/outline_item.h"
#include "pdf/loaded_pdf.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

class QPDF;

namespace quirewell {

// What the background writer is handed: values only, so it shares nothing with the editor.
struct OutlineWriteMessage {
    QByteArray inputBytes;
    bool replaceExisting = true;
    Json outline = Json::array(); // item maps, as OutlineItem::toJson writes them
};

// Reads and writes PDF outlines. Stateless; every call parses its own copy of the document.
class PdfOutlineService {
public:
    // Throws PdfError (message readable after "Could not load PDF: ") when the bytes cannot be
    // read as a PDF.
    static LoadedPdf load(const QByteArray& bytes);

    // A complete rewrite of the document whose outline holds the items: after the old
    // top-level entries, or instead of them when replaceExisting is set.
    static QByteArray writeOutlinesSync(const QByteArray& bytes, const OutlineList& items,
                                        bool replaceExisting);

    // writeOutlinesSync on the thread pool. The items are encoded here, on the calling thread.
    static QCoro::Task<QByteArray> writeOutlines(QByteArray bytes, const OutlineList& items,
                                                 bool replaceExisting);

    // The worker's side of writeOutlines: rebuilds the items from the message and writes.
    static QByteArray writeOutlinesInBackground(OutlineWriteMessage message);

private:
    // Drops trailer entries that refer to objects which do not exist or cannot be read.
    static void _removeInvalidTrailerReferences(QPDF& pdf);
};

} // namespace quirewell
