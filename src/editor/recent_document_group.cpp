/*
 * Groups recent documents by file name, so that report-v2.pdf goes under report.pdf. Lowercased
 * stems are computed first, a parent is sought for each among them, and the groups are then filled
 * and sorted. Grouping is one level deep.
 */
#include "editor/recent_document_group.h"

#include "store/path_rules.h"

#include <algorithm>

namespace quirewell {

QDateTime RecentDocumentGroup::latestOpenedAt() const {
    QDateTime latest = parent.lastOpenedAt;
    for (const auto& child : children) {
        latest = std::max(latest, child.lastOpenedAt);
    }
    return latest;
}

QString RecentDocumentGroup::_normalizedStem(const QString& path) {
    const QString name = PathRules::baseName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts no extension, so .pdf stays whole, while a.b.pdf gives a.b.
    return (dot > 0 ? name.left(dot) : name).toLower();
}

std::optional<std::size_t> RecentDocumentGroup::_findParent(std::size_t index,
                                                            const std::vector<QString>& stems) {
    const QString& stem = stems[index];
    std::optional<std::size_t> parent;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        const QString& candidate = stems[i];
        // An empty stem would match every name. Requiring a strictly shorter one keeps equal stems
        // from becoming each other's parent.
        if (i == index || candidate.isEmpty() || candidate.size() >= stem.size() ||
            !stem.contains(candidate)) {
            continue;
        }
        // The shortest stem wins; the first of equal length.
        if (!parent || candidate.size() < stems[*parent].size()) {
            parent = i;
        }
    }
    return parent;
}

std::vector<RecentDocumentGroup>
RecentDocumentGroup::fromDocuments(const std::vector<RecentDocument>& list) {
    std::vector<QString> stems;
    stems.reserve(list.size());
    for (const auto& document : list) {
        stems.push_back(_normalizedStem(document.path));
    }
    std::vector<std::optional<std::size_t>> parents;
    for (std::size_t i = 0; i < list.size(); ++i) {
        parents.push_back(_findParent(i, stems));
    }
    std::vector<RecentDocumentGroup> groups;
    std::vector<std::size_t> groupOf(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!parents[i]) {
            groupOf[i] = groups.size();
            groups.push_back({list[i], {}});
        }
    }
    // Needs its own pass, as a child may precede its parent in the list.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (parents[i]) {
            // The parent surely has a group: any shorter stem inside it would also be inside this
            // one and have won. With a, ab and abc, both others go under a.
            groups[groupOf[*parents[i]]].children.push_back(list[i]);
        }
    }
    const auto latestFirst = [](const RecentDocument& a, const RecentDocument& b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    };
    for (auto& group : groups) {
        std::stable_sort(group.children.begin(), group.children.end(), latestFirst);
    }
    // Reopening a child lifts its whole group; ties keep list order.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.latestOpenedAt() > b.latestOpenedAt();
    });
    return groups;
}

} // namespace quirewell
