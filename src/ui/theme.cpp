/*
 * Derives the program's colours from one seed and installs them on the application.
 * ColorScheme::fromSeed() turns the seed into tones, Theme::scheme() keeps the one result, and
 * Theme::apply() puts it into a style based on Fusion, the palette and the style sheet. Widgets
 * that paint themselves can read the same scheme, so both ways of drawing agree. The style sheet
 * finds many widgets by object name, and FocusRingStyle shares its margin and radius with the
 * sheet, so that the ring fits the button it surrounds.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace quirewell {

namespace {

// A colour of the seed's hue at the given saturation and lightness (0..1).
QColor tone(const QColor& seed, double hueShift, double saturation, double lightness) {
    // A grey has no hue and Qt reports -1 for it; 0 stands in, so that the shift below starts from
    // a valid value.
    double hue = seed.hslHueF();
    if (hue < 0) {
        hue = 0;
    }
    // Hues run from 0 to 1 and wrap. Adding 1 keeps the sum positive for shifts down to -360
    // degrees, since fmod keeps the sign of its first argument. A hue of 0.9 shifted by 60 degrees
    // gives 2.067, which wraps to 0.067.
    hue = std::fmod(hue + hueShift / 360.0 + 1.0, 1.0);
    return QColor::fromHslF(float(hue), float(saturation), float(lightness));
}

// Writes the colour as #AARRGGBB, with alpha first, which is the order Qt style sheets read.
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// A ring in the colour of the fill would vanish into it, so a filled button's focus ring goes
// around the fill, in the margin the style sheet leaves for it; style sheets cannot draw that gap.
class FocusRingStyle : public QProxyStyle {
public:
    // The margin and radius also go into the #filledButton rule of the style sheet, so a change
    // here moves the fill and the ring together. The ring is drawn inside the margin, so its width
    // has to stay below it.
    static constexpr int filledMargin = 4;
    static constexpr int filledRadius = 8;
    static constexpr qreal ringWidth = 2;

    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The widget may be null, as a style can be asked to draw without one. Whatever is not the
        // focus frame of a filled button goes to the base style unchanged.
        if (element != PE_FrameFocusRect || widget == nullptr ||
            widget->objectName() != QLatin1String("filledButton")) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Theme::scheme().primary, ringWidth));
        painter->setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path moves in by half the pen's width to keep the
        // ring inside the widget. The radius shrinks by the same amount: 8 + 4 - 1 = 11, which
        // keeps the ring's corners concentric with those of the fill.
        const qreal inset = ringWidth / 2;
        const qreal radius = filledRadius + filledMargin - inset;
        painter->drawRoundedRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset),
                                 radius, radius);
        painter->restore();
    }
};

} // namespace

// Each tone sets its own lightness, so only the seed's hue and saturation count. Theme::seed has a
// saturation of about 0.59, which gives the secondary colour about 0.21 and the primary container
// about 0.69. The error colours are fixed, whatever the seed.
ColorScheme ColorScheme::fromSeed(QColor seed) {
    const double s = seed.hslSaturationF();
    ColorScheme scheme;
    scheme.primary = tone(seed, 0, s, 0.30);
    scheme.onPrimary = QColor(Qt::white);
    // Capped because a strong seed plus 0.1 could pass 1, which is outside what fromHslF()
    // accepts.
    scheme.primaryContainer = tone(seed, 0, std::min(1.0, s + 0.1), 0.88);
    scheme.secondary = tone(seed, 0, s * 0.35, 0.36);
    scheme.tertiary = tone(seed, 60, s * 0.6, 0.38);
    scheme.tertiaryContainer = tone(seed, 60, s * 0.7, 0.88);
    scheme.error = QColor(0xBA, 0x1A, 0x1A);
    scheme.errorContainer = QColor(0xFF, 0xDA, 0xD6);
    scheme.onErrorContainer = QColor(0x41, 0x00, 0x02);
    scheme.surface = tone(seed, 0, s * 0.15, 0.985);
    scheme.outline = tone(seed, 0, s * 0.12, 0.55);
    return scheme;
}

const ColorScheme& Theme::scheme() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(seed));
    return scheme;
}

void Theme::apply(QApplication& app) {
    const ColorScheme& c = scheme();
    // The application takes ownership of the proxy style, and the proxy of the Fusion style inside
    // it. This comes first because the palette below starts from the installed style's standard
    // one, which fills the roles not set here.
    app.setStyle(new FocusRingStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, QColor::fromRgba(pageBackground));
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::AlternateBase, c.primaryContainer.lighter(105));
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Button, c.surface);
    // The QToolTip rule in the style sheet repeats these two colours, so they need to change
    // together.
    palette.setColor(QPalette::ToolTipBase, QColor(0x32, 0x32, 0x32));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, c.primary);
    app.setPalette(palette);

    // Placeholders are filled in two rounds: the first arg() call takes %1 to %9 and the second
    // %10 to %14, in order of their numbers. A new one should be numbered from %15 and its value
    // added at the end of the second call. Where a focused border grows, the padding shrinks to
    // match, so that the content stays still: a text button has 1 + 6 pixels above its text at
    // rest and 2 + 5 with the focus. In a selector, "--" stands for the "::" of a namespace.
    app.setStyleSheet(
        QStringLiteral(R"(
        QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
        QToolTip { color: white; background: #323232; border: none; padding: 4px 8px; }
        QScrollBar:vertical { width: 12px; background: transparent; margin: 2px 2px 8px 0; }
        QScrollBar:horizontal { height: 12px; background: transparent; margin: 0 8px 2px 2px; }
        QScrollBar::handle { background: #B9C2C0; border-radius: 4px; margin: 1px; }
        QScrollBar::handle:hover, QScrollBar::handle:pressed { background: #8E9997; }
        QScrollBar::handle:vertical { min-height: 28px; }
        QScrollBar::handle:horizontal { min-width: 28px; }
        QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
        QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
        #topBar { background: %1; border-bottom: 1px solid %2; }
        #appTitle { font-size: 17px; font-weight: 600; color: %3; }
        #documentName { font-size: 12px; color: %4; }
        QToolButton#filesButton, QPushButton#textButton, QDialogButtonBox QPushButton {
            padding: 6px 12px; border-radius: 8px; color: %3; border: 1px solid %2;
            background: transparent; font-weight: 600; }
        QDialogButtonBox QPushButton { min-width: 56px; }
        QToolButton#filesButton:hover, QPushButton#textButton:hover,
        QDialogButtonBox QPushButton:hover { background: %5; }
        QToolButton#filesButton:disabled, QPushButton#textButton:disabled,
        QDialogButtonBox QPushButton:disabled { color: #9AA3A1; }
        QToolButton#filesButton:focus, QPushButton#textButton:focus,
        QDialogButtonBox QPushButton:focus { border: 2px solid %3; padding: 5px 11px; outline: none; }
        QToolButton#iconButton { border: none; border-radius: 18px; padding: 6px; }
        QToolButton#iconButton:hover { background: %5; }
        QToolButton#iconButton:focus { border: 2px solid %3; padding: 4px; }
        QPushButton#filledButton {
            padding: 8px 20px; border-radius: %14px; color: %6; background: %3; border: none;
            font-weight: 600; margin: %13px; }
        QPushButton#filledButton:hover { background: %7; }
        QPushButton#filledButton:disabled { background: #1F1C1B1F; color: #611C1B1F; }
        #card { background: %8; border: 1px solid %9; border-radius: 12px; }
        #cardTitle { font-size: 15px; font-weight: 600; color: %3; }
        #cardHint { color: %4; }
        #panelTitle { font-size: 20px; font-weight: 600; color: %3; }
        #viewportTitle { font-size: 16px; font-weight: 600; color: %3; }
        #viewportPage { font-size: 14px; color: %4; }
        #divider { background: %9; }
        #busyText { background: %8; color: %3; border-radius: 8px; padding: 6px 14px;
            font-weight: 600; }
        QToolButton#rowButton { border: none; border-radius: 16px; padding: 5px; }
        QToolButton#rowButton:hover { background: %5; }
        QToolButton#rowButton:focus { border: 2px solid %3; padding: 3px; }
        QLineEdit { border: 1px solid #C4CBC9; border-radius: 6px; padding: 3px 7px;
            background: white; selection-background-color: %3; }
        QLineEdit:focus { border: 2px solid %3; padding: 2px 6px; }
        quirewell--OutlinedField, quirewell--OutlinedField:focus {
            border: none; padding: 0; background: transparent; }
        #errorPanel { background: %10; }
        #errorText { color: %11; }
        #draftNotice { background: %5; }
        #draftNoticeText { color: %3; }
        #draftNotice QToolButton#iconButton:hover,
        #draftNotice QPushButton#textButton:hover { background: %12; }
        QMenu { background: %8; border: 1px solid %9; border-radius: 8px; padding: 6px 0; }
        QMenu::item { padding: 7px 24px 7px 12px; }
        QMenu::icon { padding-left: 12px; }
        QMenu::item:selected { background: %5; color: %3; }
        QMenu::item:disabled { color: #9AA3A1; }
        QMenu::separator { height: 1px; background: %9; margin: 6px 0; }
        QProgressBar { border: none; background: %5; border-radius: 3px; }
        QProgressBar::chunk { background: %3; border-radius: 3px; }
    )")
            .arg(css(c.surface), css(c.outline.lighter(160)), css(c.primary), css(c.secondary),
                 css(c.primaryContainer), css(c.onPrimary), css(c.primary.lighter(120)),
                 css(c.surface), css(c.outline.lighter(170)))
            .arg(css(c.errorContainer), css(c.onErrorContainer),
                 css(c.primaryContainer.darker(110)), QString::number(FocusRingStyle::filledMargin),
                 QString::number(FocusRingStyle::filledRadius)));
}

} // namespace quirewell
