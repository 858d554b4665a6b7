#pragma once

#include <QByteArrayView>
#include <QString>

namespace quirewell {

// Whole files replaced atomically: the bytes go to a temporary file beside the target, which is
// renamed over the target only once every byte is on disk. An interrupted write leaves the
// previous file whole.
class AtomicFile {
public:
    // Throws std::runtime_error naming the file on any failure.
    static void write(const QString& path, QByteArrayView bytes);
};

} // namespace quirewell
