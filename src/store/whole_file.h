#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quirewell {

// Whole files read and written in one go. Failures throw std::runtime_error naming the file.
class WholeFile {
public:
    static QByteArray read(const QString& path);

    // The bytes go to a temporary file beside the target, which is renamed over the target only
    // once every byte is on disk: an interrupted write leaves the previous file whole.
    static void writeAtomically(const QString& path, QByteArrayView bytes);

    // Renames the file with `why` added (".unreadable"; with a number after it when that name is
    // taken), byte for byte, so that nothing reads or writes over it; gives the new place.
    static QString setAside(const QString& path, const QString& why);
};

} // namespace quirewell
