#pragma once

#include "model/page_labels.h"

#include "model/outline_snapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quirewell {

// Reads a PDF off the interface thread for the editor. The outline comes back as its values,
// so the items are made on the interface thread.
class DocumentReader {
public:
    struct Document {
        QByteArray bytes;
        int pageCount = 0;
        OutlineSnapshot outline;
        QStringList warnings; // damage found while reading, for the user
        PageLabels pageLabels;
        bool showOutlineOnOpen = false; // the catalog's /PageMode is /UseOutlines
    };

    // The given bytes, or else the file at path; throws when neither is given, and
    // PdfPasswordError when the PDF needs a password that the one given is not.
    static QCoro::Task<Document> read(std::optional<QString> path, std::optional<QByteArray> bytes,
                                      std::string password = {});
};

} // namespace quirewell
