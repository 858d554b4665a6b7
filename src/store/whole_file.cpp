#include "store/whole_file.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quirewell {

QByteArray WholeFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    }
    return file.readAll();
}

void WholeFile::writeAtomically(const QString& path, QByteArrayView bytes) {
    auto fail = [&path](const std::string& reason) {
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + reason);
    };
    QSaveFile file(path);
    // Unbuffered, so that the system's reason for a failed write is still in errno after it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(file.errorString().toStdString());
    }
    const qint64 size = bytes.size();
    errno = 0;
    const qint64 count = file.write(bytes.data(), size);
    const int writeError = errno;
    // A write cut short part way (a full disk, a size limit) is reported by Qt as a short count
    // with no error set, and QSaveFile would commit the truncated file: check what reached the
    // disk before renaming.
    if (count != size || file.size() != size) {
        std::string reason;
        if (file.error() != QFileDevice::NoError) {
            reason = file.errorString().toStdString();
        } else if (writeError != 0) {
            reason = std::strerror(writeError);
        } else {
            reason = "only " + std::to_string(file.size()) + " of " + std::to_string(size) +
                     " bytes could be written";
        }
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) {
        fail(file.errorString().toStdString());
    }
}

QString WholeFile::setAside(const QString& path, const QString& why) {
    QString place = path + why;
    for (int n = 2; QFile::exists(place); ++n) {
        place = path + why + QStringLiteral("-%1").arg(n);
    }
    if (!QFile::rename(path, place)) {
        throw std::runtime_error("cannot rename " + path.toStdString() + " to " +
                                 place.toStdString());
    }
    return place;
}

} // namespace quirewell
