/*
 * Builds icons that are painted on demand from vector drawings instead of being loaded as bitmaps.
 * Icons::icon wraps a drawing function and a colour in a DrawnIconEngine. When Qt asks the engine
 * for a pixmap, it opens a painter, picks the ink for the icon's mode and calls that function,
 * which fits the 24-unit grid to the box and hands over to draw. The program's own icon takes the
 * same path but renders an SVG from the resources and ignores the ink. Finished pixmaps stay in a
 * cache inside each engine.
 */
#include "ui/icons.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>

#include <functional>
#include <map>
#include <tuple>

namespace quirewell {

namespace {

// Strokes with whatever pen and transform the painter already carries; Icons::icon sets both
// before the call. The switch has no default, so a new Kind without a case here draws nothing, and
// compilers that check enum switches can point it out.
void draw(QPainter& p, Icons::Kind kind) {
    // Drawn on a 24 x 24 grid.
    switch (kind) {
    case Icons::Kind::menu:
        for (int y : {7, 12, 17}) {
            p.drawLine(QPointF(4, y), QPointF(20, y));
        }
        break;
    case Icons::Kind::eye:
    case Icons::Kind::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        eye.cubicTo(6, 5.5, 18, 5.5, 21.5, 12);
        eye.cubicTo(18, 18.5, 6, 18.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (kind == Icons::Kind::eyeOff) {
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        }
        break;
    }
    case Icons::Kind::page:
    case Icons::Kind::pageOff: {
        // A sheet with a folded corner and lines of text; crossed out with a gap either side of
        // the stroke, so that it does not run into the lines.
        QPainterPath slash;
        slash.moveTo(3, 3);
        slash.lineTo(21, 21);
        p.save();
        if (kind == Icons::Kind::pageOff) {
            QPainterPath outside;
            outside.addRect(QRectF(-1, -1, 26, 26));
            QPainterPathStroker gap;
            // The band is 5 units wide and the pen 1.8, which leaves (5 - 1.8) / 2 = 1.6 units
            // clear on each side of the stroke.
            gap.setWidth(5);
            // The clip is the grid, widened by one unit so that strokes near the edge keep their
            // full width, minus the band. Intersecting keeps a clip the painter already had.
            p.setClipPath(outside.subtracted(gap.createStroke(slash)), Qt::IntersectClip);
        }
        QPainterPath sheet;
        sheet.moveTo(5.5, 2.5);
        sheet.lineTo(14, 2.5);
        sheet.lineTo(18.5, 7);
        sheet.lineTo(18.5, 21.5);
        sheet.lineTo(5.5, 21.5);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7), QPointF(18.5, 7)}));
        p.drawLine(QPointF(8.5, 11.5), QPointF(15.5, 11.5));
        p.drawLine(QPointF(8.5, 14.75), QPointF(15.5, 14.75));
        p.drawLine(QPointF(8.5, 18), QPointF(12.5, 18));
        p.restore();
        // The restore above has dropped the clip by now; under it the slash would fall into the
        // gap and be cut away.
        if (kind == Icons::Kind::pageOff) {
            p.drawPath(slash);
        }
        break;
    }
    case Icons::Kind::copy:
        p.drawRoundedRect(QRectF(8.5, 8.5, 11, 12), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(5, 4.5), QPointF(15, 4.5)}));
        break;
    case Icons::Kind::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Icons::Kind::error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        // With the round-capped pen a point comes out as a dot as wide as the stroke, 1.8 units.
        p.drawPoint(QPointF(12, 16.5));
        break;
    case Icons::Kind::save:
    case Icons::Kind::saveAs: {
        QPainterPath disk;
        disk.moveTo(4.5, 4.5);
        disk.lineTo(16, 4.5);
        disk.lineTo(19.5, 8);
        disk.lineTo(19.5, 19.5);
        disk.lineTo(4.5, 19.5);
        disk.closeSubpath();
        p.drawPath(disk);
        p.drawRect(QRectF(8, 4.5, 7, 4.5));
        if (kind == Icons::Kind::saveAs) {
            p.drawLine(QPointF(9, 15), QPointF(15, 15));
        } else {
            p.drawEllipse(QPointF(12, 14.5), 2.2, 2.2);
        }
        break;
    }
    case Icons::Kind::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Icons::Kind::check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
        break;
    case Icons::Kind::chevronDown:
        p.drawPolyline(QPolygonF({QPointF(7, 9.5), QPointF(12, 14.5), QPointF(17, 9.5)}));
        break;
    case Icons::Kind::chevronRight:
        p.drawPolyline(QPolygonF({QPointF(9.5, 7), QPointF(14.5, 12), QPointF(9.5, 17)}));
        break;
    case Icons::Kind::move:
        // A four-way arrow.
        p.drawLine(QPointF(12, 3.5), QPointF(12, 20.5));
        p.drawLine(QPointF(3.5, 12), QPointF(20.5, 12));
        p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(12, 3.5), QPointF(14.5, 6)}));
        p.drawPolyline(QPolygonF({QPointF(9.5, 18), QPointF(12, 20.5), QPointF(14.5, 18)}));
        p.drawPolyline(QPolygonF({QPointF(6, 9.5), QPointF(3.5, 12), QPointF(6, 14.5)}));
        p.drawPolyline(QPolygonF({QPointF(18, 9.5), QPointF(20.5, 12), QPointF(18, 14.5)}));
        break;
    case Icons::Kind::style:
        // A letter A over a line: how the title is set.
        p.drawPolyline(QPolygonF({QPointF(6.5, 18), QPointF(12, 4.5), QPointF(17.5, 18)}));
        // At height 13 the legs of the A stand at about x 8.54 and 15.46, so the crossbar's ends
        // fall on them. Moving the legs means moving these ends too.
        p.drawLine(QPointF(8.6, 13), QPointF(15.4, 13));
        p.drawLine(QPointF(5, 21), QPointF(19, 21));
        break;
    case Icons::Kind::openInPdf:
        // A group shown open: a chevron down beside lines, the lower ones indented.
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(6, 9), QPointF(9, 6)}));
        p.drawLine(QPointF(11.5, 7), QPointF(21, 7));
        p.drawLine(QPointF(14.5, 12), QPointF(21, 12));
        p.drawLine(QPointF(14.5, 17), QPointF(21, 17));
        break;
    case Icons::Kind::closedInPdf:
        // A group shown closed: a chevron right beside its one line.
        p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(7.5, 12), QPointF(4.5, 15)}));
        p.drawLine(QPointF(11.5, 12), QPointF(21, 12));
        break;
    case Icons::Kind::target:
        // A location target: a ring with a centre dot and four ticks.
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
        p.drawLine(QPointF(12, 2.5), QPointF(12, 5.5));
        p.drawLine(QPointF(12, 18.5), QPointF(12, 21.5));
        p.drawLine(QPointF(2.5, 12), QPointF(5.5, 12));
        p.drawLine(QPointF(18.5, 12), QPointF(21.5, 12));
        break;
    case Icons::Kind::addChild: {
        // An arrow leading down and to the right.
        QPainterPath path;
        path.moveTo(6, 4.5);
        path.lineTo(6, 12);
        path.quadTo(6, 15.5, 9.5, 15.5);
        path.lineTo(19, 15.5);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(15, 11.5), QPointF(19, 15.5), QPointF(15, 19.5)}));
        break;
    }
    case Icons::Kind::remove:
        // An outlined dustbin.
        p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
        p.drawPolyline(
            QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)}));
        p.drawPolyline(QPolygonF(
            {QPointF(6.5, 6.5), QPointF(7.5, 20), QPointF(16.5, 20), QPointF(17.5, 6.5)}));
        p.drawLine(QPointF(10.2, 10), QPointF(10.4, 16.5));
        p.drawLine(QPointF(13.8, 10), QPointF(13.6, 16.5));
        break;
    case Icons::Kind::history: {
        // A clock face whose rim turns back: an arrow heading anticlockwise at its left end.
        const QPointF centre(13, 12);
        const double r = 8;
        QPainterPath rim;
        // Without this move the path would begin with a line from (0, 0) to the arc. Angles count
        // anticlockwise from three o'clock, so 180 is the left end, (5, 12).
        rim.arcMoveTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180);
        // A negative sweep runs clockwise: from the left end over the top and round 300 degrees to
        // about (9, 18.9), which leaves a gap of 60 degrees at the lower left.
        rim.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 180, -300);
        p.drawPath(rim);
        // The tip is at (5, 13.5), 1.5 units below the rim's start, and the barbs end at (2, 10)
        // and (8, 10), so the arrow points down into the gap.
        const QPointF tip(centre.x() - r, centre.y() + 1.5);
        p.drawPolyline(QPolygonF({tip + QPointF(-3, -3.5), tip, tip + QPointF(3, -3.5)}));
        p.drawPolyline(QPolygonF({QPointF(13, 7.5), QPointF(13, 12), QPointF(16, 14)}));
        break;
    }
    case Icons::Kind::undo:
    case Icons::Kind::redo: {
        // A hook: a line turning back over itself, the arrow at its start.
        p.save();
        if (kind == Icons::Kind::redo) {
            // Redo is undo mirrored: x becomes 24 - x, so the arrow's tip moves from 4.5 to 19.5.
            // The translation must come before the flip, or the drawing would land left of the
            // grid.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath hook;
        hook.moveTo(5, 9.5);
        hook.lineTo(14.5, 9.5);
        hook.cubicTo(21, 9.5, 21, 18.5, 14.5, 18.5);
        hook.lineTo(9, 18.5);
        p.drawPath(hook);
        p.drawPolyline(QPolygonF({QPointF(8.5, 5.5), QPointF(4.5, 9.5), QPointF(8.5, 13.5)}));
        p.restore();
        break;
    }
    case Icons::Kind::expandAll:
        // Chevrons leaving a middle line.
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(8, 7.5), QPointF(12, 3.5), QPointF(16, 7.5)}));
        p.drawPolyline(QPolygonF({QPointF(8, 16.5), QPointF(12, 20.5), QPointF(16, 16.5)}));
        break;
    case Icons::Kind::collapseAll:
        // Chevrons closing on a middle line.
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.drawPolyline(QPolygonF({QPointF(8, 4), QPointF(12, 8), QPointF(16, 4)}));
        p.drawPolyline(QPolygonF({QPointF(8, 20), QPointF(12, 16), QPointF(16, 20)}));
        break;
    case Icons::Kind::search:
        p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
        p.drawLine(QPointF(15, 15), QPointF(20, 20));
        break;
    case Icons::Kind::keyboard:
        p.drawRoundedRect(QRectF(3, 6.5, 18, 11), 2, 2);
        for (const double x : {7.0, 10.0, 13.0, 16.0}) {
            p.drawPoint(QPointF(x, 10));
        }
        p.drawLine(QPointF(8, 14), QPointF(16, 14));
        break;
    case Icons::Kind::info:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        p.drawPoint(QPointF(12, 7.5));
        break;
    case Icons::Kind::folderOpen: {
        QPainterPath folder;
        folder.moveTo(3.5, 18.5);
        folder.lineTo(3.5, 5.5);
        folder.lineTo(9, 5.5);
        folder.lineTo(11, 7.5);
        folder.lineTo(18.5, 7.5);
        folder.lineTo(18.5, 10.5);
        p.drawPath(folder);
        QPainterPath front;
        front.moveTo(3.5, 18.5);
        front.lineTo(6.5, 10.5);
        front.lineTo(21, 10.5);
        front.lineTo(18, 18.5);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    }
}

// Draws the icon at whatever size and pixel density it is asked for, so it stays sharp on any
// screen; a set of bitmaps would be scaled between their sizes.
class DrawnIconEngine : public QIconEngine {
public:
    using Painter = std::function<void(QPainter&, const QRectF&, const QColor&)>;

    DrawnIconEngine(Painter painter, QColor color)
        : _painter(std::move(painter)), _color(std::move(color)) {}

    // Painter functions may translate, scale and set a pen, so the state of the caller's painter
    // is kept and put back around the call.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        _painter(*painter, QRectF(rect), ink(mode));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size is in device pixels. Buttons ask at every repaint, so each size is drawn once.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The scale is in the key because the same 40 x 40 pixels stand for 20 x 20 logical ones
        // at scale 2 and for 40 x 40 at scale 1. The mode decides the ink. The state is left out,
        // since on and off look alike.
        const auto key = std::make_tuple(size.width(), size.height(), int(mode), scale);
        if (const auto drawn = _drawn.find(key); drawn != _drawn.end()) {
            return drawn->second;
        }
        QPixmap pixmap(size);
        // A new QPixmap starts with undefined contents, which would show wherever the icon paints
        // nothing.
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            _painter(p, QRectF(QPointF(0, 0), QSizeF(size)), ink(mode));
        }
        // Set only after the painter is closed: a pixmap that already had a ratio of 2 would give
        // the painter logical coordinates, and a box of 40 would spill over its width of 20.
        pixmap.setDevicePixelRatio(scale);
        _drawn.emplace(key, pixmap);
        return pixmap;
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(_painter, _color); }
    QString key() const override { return QStringLiteral("quirewell-drawn"); }

private:
    QColor ink(QIcon::Mode mode) const {
        return mode == QIcon::Disabled ? QColor(0x9A, 0xA3, 0xA1) : _color;
    }

    Painter _painter;
    QColor _color;
    std::map<std::tuple<int, int, int, qreal>, QPixmap> _drawn;
};

} // namespace

QToolButton* Icons::button(const QIcon& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("rowButton"));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QIcon Icons::icon(Kind kind, const QColor& color) {
    // The QIcon takes ownership of the engine. The kind is captured by value because the function
    // runs long after this call has returned.
    return QIcon(new DrawnIconEngine(
        [kind](QPainter& p, const QRectF& box, const QColor& ink) {
            p.setRenderHint(QPainter::Antialiasing);
            // The translation comes first, so the corner is applied in pixels; after the scaling
            // it would be multiplied too. For a 48-pixel box the factor is 2, and the 1.8-unit pen
            // becomes 3.6 pixels wide.
            p.translate(box.topLeft());
            p.scale(box.width() / 24.0, box.height() / 24.0);
            p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw(p, kind);
        },
        color));
}

QIcon Icons::programIcon() {
    // Read once, at the first call, and kept for the program's life, which is also why the
    // function below can use it without capturing it. If the resource does not open, the bytes are
    // empty and the icon stays blank.
    static const QByteArray svg = [] {
        QFile file(QStringLiteral(":/org.quirewell.Quirewell.svg"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    return QIcon(new DrawnIconEngine(
        [](QPainter& p, const QRectF& box, const QColor&) {
            // The renderer is built anew for each drawing, but the engine's cache keeps that to
            // once for each size, mode and scale asked for as a pixmap.
            QSvgRenderer renderer(svg);
            renderer.render(&p, box);
        },
        QColor()));
}

} // namespace quirewell
