/*
 * Dims the parent widget and swallows mouse and wheel events over it, showing either a spinner
 * with loading text and bar, or a save card. setSaving switches between the two faces, while
 * setLoading updates the loading face even when the card is up. _progressShown carries the bar's
 * state between them, so the bar comes back after a save only if the last load report had a total.
 * An event filter on the parent keeps the layer at the parent's size.
 */
#include "ui/busy_layer.h"

#include "ui/save_progress_card.h"
#include "ui/theme.h"

#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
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
            // Six degrees every 16 ms: a full turn takes 60 ticks, a little under a second.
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
        // The inset leaves room for the pen, which reaches 2.25 pixels outside the circle it
        // follows.
        const QRectF circle = QRectF(rect()).adjusted(5, 5, -5, -5);
        // drawArc counts in sixteenths of a degree, counter-clockwise; the minus sign turns the
        // three-quarter arc clockwise.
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
    _loadingText = new QLabel(this);
    _loadingText->setObjectName(QStringLiteral("busyText"));
    _loadingBar = new QProgressBar(this);
    _loadingBar->setObjectName(QStringLiteral("busyProgress"));
    _loadingBar->setTextVisible(false);
    _loadingBar->setFixedWidth(240);
    _loadingBar->setRange(0, 1000);
    _loadingBar->hide();
    _card = new SaveProgressCard(this);
    layout->setSpacing(14);
    layout->addWidget(_spinner, 0, Qt::AlignCenter);
    layout->addWidget(_loadingText, 0, Qt::AlignCenter);
    layout->addWidget(_loadingBar, 0, Qt::AlignCenter);
    layout->addWidget(_card, 0, Qt::AlignCenter);
    _card->hide();
    // Must come after all the children are made, since setLoading uses the text, the bar and the
    // card.
    setLoading(QString());
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void BusyLayer::setSaving(bool saving, double progress, const QString& label) {
    _spinner->setVisible(!saving);
    _loadingText->setVisible(!saving);
    _loadingBar->setVisible(!saving && _progressShown);
    _card->setVisible(saving);
    if (saving) {
        _card->setProgress(progress, label);
        setAccessibleName(label);
    } else {
        setAccessibleName(_loadingText->text());
    }
}

void BusyLayer::setLoading(const QString& documentName, std::optional<Progress> progress) {
    QString text = documentName.isEmpty() ? tr("Loading…") : tr("Loading %1…").arg(documentName);
    // A total of zero counts as no progress, which also keeps the division below from dividing by
    // zero.
    _progressShown = progress && progress->of > 0;
    if (_progressShown) {
        // Spoken as it changes, a part at a time: the count, not every number on the way.
        text +=
            QLatin1Char(' ') +
            (progress->items == 1
                 ? tr("1 bookmark read")
                 : tr("%1 bookmarks read").arg(QLocale().toString(qulonglong(progress->items))));
        // Multiplied before dividing because these are whole numbers: 3 of 8 gives 375 of the
        // bar's 1000, where 3 / 8 would give 0.
        _loadingBar->setValue(int(1000 * progress->done / progress->of));
        _loadingBar->setAccessibleName(tr("Bookmarks read"));
    }
    _loadingBar->setVisible(_progressShown && !_card->isVisible());
    // The bar moves on each report, but the names are set only when the wording differs, so the
    // same sentence is not announced again.
    if (_loadingText->text() != text) {
        _loadingText->setText(text);
        _loadingText->setAccessibleName(text);
        setAccessibleName(text);
    }
}

void BusyLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

// Nothing under the layer may be clicked, dragged or scrolled.
void BusyLayer::mousePressEvent(QMouseEvent* event) {
    // An ignored mouse event would travel on to the parent widget; accepting it ends its way here.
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
    // The resize is only observed, not consumed, so the parent still handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace quirewell
