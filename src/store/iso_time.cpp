/*
 * Turns times into the UTC text kept in stored files and reads such text back, with the epoch
 * standing in for text that does not parse.
 */
#include "store/iso_time.h"

#include <QTimeZone>

#include <cstdlib>

namespace quirewell {

QString IsoTime::format(const QDateTime& time) {
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    // Qt has no year 0; ISO 8601 counts 1 BC as year 0.
    const int year = date.year() < 0 ? date.year() + 1 : date.year();
    QString yearText;
    // Padded to four digits: year 33 gives "0033", and Qt's -2 (2 BC), now -1, gives "-0001".
    if (year >= -9999 && year <= 9999) {
        yearText = QStringLiteral("%1%2")
                       .arg(year < 0 ? QStringLiteral("-") : QString())
                       .arg(std::abs(year), 4, 10, QLatin1Char('0'));
    } else {
        yearText = QStringLiteral("%1%2")
                       .arg(year < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                       .arg(std::abs(year), 6, 10, QLatin1Char('0'));
    }
    return yearText + utc.toString(QStringLiteral("-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QDateTime IsoTime::parse(const QString& text) {
    // Text without a zone or offset is read as local time.
    const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    return time.isValid() ? time : epoch();
}

QDateTime IsoTime::epoch() {
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

} // namespace quirewell
