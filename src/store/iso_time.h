#pragma once

#include <QDateTime>
#include <QString>

namespace quirewell {

// Times in stored files: UTC ISO 8601 with milliseconds and "Z".
class IsoTime {
public:
    // 2024-03-05T14:07:09.123Z; years beyond four digits as +/-YYYYYY.
    static QString format(const QDateTime& time);
    // The epoch when the text is no ISO 8601 date and time.
    static QDateTime parse(const QString& text);
    static QDateTime epoch();
};

} // namespace quirewell
