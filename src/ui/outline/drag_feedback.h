#pragma once

#include <QWidget>

namespace quirewell {

// The card that follows the pointer while an outline item is dragged. It takes no pointer
// events, so the targets beneath it get the drag, and screen readers skip it.
class DragFeedback : public QWidget {
    Q_OBJECT
public:
    DragFeedback(const QString& title, QWidget* parent);

    // "Untitled item" for a blank title, else the title as it is.
    const QString& text() const { return _text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
};

} // namespace quirewell
