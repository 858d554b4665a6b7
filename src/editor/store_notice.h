#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace quirewell {

// The program's own files (recovery drafts, the recent list) that could not be used, said as
// one short notice that stays until dismissed, its details (each file, why, where it is now)
// one button away: long paths one after another in passing messages cannot be read.
class StoreNotice {
public:
    enum class Kind {
        draftUnreadable,       // set aside as ".unreadable"
        draftOfAnotherVersion, // set aside as ".other-version"
        draftsLeftAsTheyAre,   // of another version, where they are, not used
        recentListUnreadable,  // set aside, a new list started
        recentListOfAnotherVersion,
    };

    // Said once: the same file said again adds nothing.
    void add(Kind kind, const QString& detail);
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    // "2 recovery drafts could not be read and were set aside."
    QString summary() const;
    // One sentence a file, with its path, its reason and its new name.
    QStringList details() const;

private:
    struct Entry {
        Kind kind;
        QString detail;
    };
    std::vector<Entry> _entries;
};

} // namespace quirewell
