#pragma once

#include <QWidget>

namespace quirewell {

// The card that follows the pointer while an outline item is dragged. It takes no pointer
// events, so the targets beneath it get the drag, and screen readers skip it.
class DragFeedback : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowOffset = 6;
    static constexpr int shadowBlur = 14;
    // How far the shadow can reach beyond the card on any side.
    static constexpr int shadowReach = shadowOffset + shadowBlur;

    DragFeedback(const QString& title, QWidget* parent);

    // "Untitled item" for a blank title, else the title as it is.
    const QString& text() const { return _text; }
    // The text as drawn: cut with an ellipsis only when longer than the card's widest.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect _textRect() const;
    QString _text;
};

} // namespace quirewell
