#pragma once

#include "store/recent_documents_store.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace quirewell {

// One group of the Files menu's recent documents: a document and those saved from it, whose
// file names contain its name (Report.pdf heads Report-outlined.pdf).
class RecentDocumentGroup {
public:
    RecentDocument parent;
    std::vector<RecentDocument> children; // newest first

    // The latest time of the parent and its children.
    QDateTime latestOpenedAt() const;

    // The groups of the list, in menu order: latest first.
    static std::vector<RecentDocumentGroup> fromDocuments(const std::vector<RecentDocument>& list);

private:
    // The index of the document under which list[index] is filed, or none.
    static std::optional<std::size_t> _findParent(std::size_t index,
                                                  const std::vector<QString>& stems);
    // The file name without its last extension, in lower case: "report-outlined".
    static QString _normalizedStem(const QString& path);
};

} // namespace quirewell
