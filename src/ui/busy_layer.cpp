#include "ui/busy_layer.h"

#include "ui/save_progress_card.h"
#include "ui/theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quirewell {

namespace {

// An indeterminate circular spinner.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(48, 48);
        setAccessibleName(tr("Loading"));
        _timer.setInterval(16);
        connect(&_timer, &QTimer::timeout, this, [this] {
            _angle = (_angle + 6) % 360;
            update();
        });
    }

protected:
    // Turns only while it can be seen.
    void showEvent(QShowEvent*) override { _timer.start(); }
    void hideEvent(QHideEvent*) override { _timer.stop(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::scheme().primaryContainer, 4.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
        p.drawArc(circle, -_angle * 16, 270 * 16);
    }

private:
    QTimer _timer;
    int _angle = 0;
};

} // namespace

BusyLayer::BusyLayer(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Busy"));
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    _spinner = new Spinner(this);
    _card = new SaveProgressCard(this);
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
    layout->addWidget(_card, 0, Qt::AlignCenter);
    _card->hide();
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void BusyLayer::setSaving(bool saving, double progress, const QString& label) {
    _spinner->setVisible(!saving);
    _card->setVisible(saving);
    if (saving) {
        _card->setProgress(progress, label);
    }
}

void BusyLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

// Nothing under the layer may be clicked, dragged or scrolled.
void BusyLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void BusyLayer::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void BusyLayer::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void BusyLayer::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void BusyLayer::wheelEvent(QWheelEvent* event) {
    event->accept();
}

bool BusyLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quirewell
