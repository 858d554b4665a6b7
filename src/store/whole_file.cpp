#include "store/whole_file.h"

#include <QFile>
#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString().toStdString());
    }
    const qint64 size = bytes.size();
    const bool written = file.write(bytes.data(), size) == size && file.flush();
    // QSaveFile reports a write cut short part way (a full disk, a size limit) as complete and
    // would commit the truncated file: check what reached the disk before renaming.
    if (!written || file.size() != size) {
        const std::string reason = written ? "only " + std::to_string(file.size()) + " of " +
                                                 std::to_string(size) + " bytes could be written"
                                           : file.errorString().toStdString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) {
        fail(file.errorString().toStdString());
    }
}

} // namespace quirewell
