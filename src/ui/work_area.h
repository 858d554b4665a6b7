#pragma once

#include <QSplitter>

namespace quirewell {

// The outline panel and, when wanted, the viewport panel: side by side from 920 px of width,
// stacked below that, with 16 px margins and a 16 px handle between them that the user drags
// to share the room. Each arrangement keeps its own share as the window changes size.
class WorkArea : public QSplitter {
    Q_OBJECT
public:
    static constexpr int sideBySideWidth = 920;
    static constexpr int spacing = 16;
    static constexpr double defaultShare = 0.5;

    // Takes the two panels as its children.
    WorkArea(QWidget* outlinePanel, QWidget* viewportPanel, QWidget* parent = nullptr);

    void setViewportShown(bool shown);
    bool sideBySide() const;
    QWidget* outlinePanel() const { return _outline; }
    QWidget* viewportPanel() const { return _viewport; }

    // The outline panel's part of the room both panels share, in one arrangement, between 0 and
    // 1; any other value gives way to the even split. The panels' smallest sizes bound it.
    double outlineShare(Qt::Orientation arrangement) const;
    void setOutlineShare(Qt::Orientation arrangement, double share);

    // The panels take the room they are given; the window may be narrower than both at rest.
    QSize minimumSizeHint() const override;

signals:
    // The user moved the handle.
    void outlineShareChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSplitterHandle* createHandle() override;

private:
    void _arrange();
    void _handleMoved();

    QWidget* _outline;
    QWidget* _viewport;
    bool _viewportShown = false;
    double _shares[2] = {defaultShare, defaultShare};
};

} // namespace quirewell
