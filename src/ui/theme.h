#pragma once

#include <QColor>

class QApplication;

namespace quirewell {

// The roles the views colour themselves with, derived from one seed colour in HSL tones.
struct ColorScheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor secondary;
    QColor tertiary;
    QColor tertiaryContainer;
    QColor error;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor outline;

    static ColorScheme fromSeed(QColor seed);
};

// The one light theme: palette and style sheet, set in one place.
class Theme {
public:
    static constexpr QRgb seed = 0xFF1F7A6D;
    static constexpr QRgb pageBackground = 0xFFF7F7F4;

    static const ColorScheme& scheme();
    static void apply(QApplication& app);
};

} // namespace quirewell
