#include "editor/document_reader.h"

#include "model/run_in_background.h"
#include "pdf/pdf_outline_service.h"
#include "store/whole_file.h"

#include <stdexcept>

namespace quirewell {

QCoro::Task<DocumentReader::Document> DocumentReader::read(std::optional<QString> path,
                                                           std::optional<QByteArray> bytes,
                                                           std::string password) {
    return runInBackground(
        [path = std::move(path), bytes = std::move(bytes), password = std::move(password)] {
            Document read;
            if (bytes) {
                read.bytes = *bytes;
            } else if (path) {
                read.bytes = WholeFile::read(*path);
            } else {
                throw std::invalid_argument("no file was given to load");
            }
            const LoadedPdf loaded = PdfOutlineService::load(read.bytes, password);
            read.pageCount = loaded.pageCount;
            read.outline = OutlineSnapshot(loaded.outline);
            read.pageLabels = loaded.pageLabels;
            read.showOutlineOnOpen = loaded.showOutlineOnOpen;
            for (const auto& warning : loaded.warnings) {
                read.warnings.push_back(QString::fromStdString(warning));
            }
            return read;
        });
}

} // namespace quirewell
