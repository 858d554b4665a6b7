#pragma once

#include <QLabel>
#include <QTimer>

#include <deque>

namespace quirewell {

// The transient message bar at the bottom of the window: each message for 4 seconds, one after
// another; a new message never cuts one short.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int shownMilliseconds = 4000;

    explicit MessageBar(QWidget* parent);

    void enqueue(const QString& message);
    // The message on screen, or an empty text.
    QString current() const { return isVisible() ? accessibleName() : QString(); }
    std::size_t waiting() const { return _queue.size(); }

signals:
    // Each message as it is taken, whenever it comes to be shown.
    void enqueued(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNext();
    void place();

    std::deque<QString> _queue;
    QTimer _timer;
};

} // namespace quirewell
