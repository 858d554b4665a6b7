/*
 * Entries gather through add() in the order they come, and both readings are built from that one
 * list on each call. summary() counts the entries by kind and gives one sentence for a kind that
 * occurs, while details() hands back the stored texts unchanged.
 */
#include "editor/store_notice.h"

#include <QCoreApplication>

#include <algorithm>

namespace quirewell {

namespace {

// Translations are looked up under this context, and text without one comes back as it is.
QString tr(const char* text) {
    return QCoreApplication::translate("StoreNotice", text);
}

} // namespace

void StoreNotice::add(Kind kind, const QString& detail) {
    // Only the detail is compared, so a detail added again under another kind keeps its first
    // kind.
    const bool known = std::any_of(_entries.begin(), _entries.end(),
                                   [&](const Entry& e) { return e.detail == detail; });
    if (!known) {
        _entries.push_back({kind, detail});
    }
}

QString StoreNotice::summary() const {
    const auto count = [&](Kind kind) {
        return int(std::count_if(_entries.begin(), _entries.end(),
                                 [&](const Entry& e) { return e.kind == kind; }));
    };
    QStringList sentences;
    const auto say = [&](Kind kind, const char* one, const char* many) {
        const int n = count(kind);
        if (n == 1) {
            sentences << tr(one);
        } else if (n > 1) {
            // The number goes in after translation, so a translated text has to keep its %1.
            sentences << tr(many).arg(n);
        }
    };
    // The order of these calls, not that of the entries, sets the order of the sentences.
    say(Kind::draftUnreadable, "1 recovery draft could not be read and was set aside",
        "%1 recovery drafts could not be read and were set aside");
    say(Kind::draftOfAnotherVersion,
        "1 recovery draft of another version of Quirewell was set aside",
        "%1 recovery drafts of another version of Quirewell were set aside");
    say(Kind::draftsLeftAsTheyAre,
        "1 recovery draft file of another version of Quirewell is left as it is",
        "%1 recovery draft files of another version of Quirewell are left as they are");
    say(Kind::recentListUnreadable,
        "The list of recent documents could not be read and was set aside",
        "The list of recent documents could not be read and was set aside");
    say(Kind::recentListOfAnotherVersion,
        "The list of recent documents of another version of Quirewell is left as it is",
        "The list of recent documents of another version of Quirewell is left as it is");
    // The sentences carry no full stop of their own; without entries a lone "." is left.
    return sentences.join(QStringLiteral(". ")) + QStringLiteral(".");
}

QStringList StoreNotice::details() const {
    QStringList details;
    for (const Entry& e : _entries) {
        details << e.detail;
    }
    return details;
}

} // namespace quirewell
