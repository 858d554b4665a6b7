#pragma once

#include <QWidget>

namespace quirewell {

// The outline panel and, when wanted, the viewport panel: side by side from 920 px of width,
// stacked below that, with 16 px margins and gaps.
class WorkArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideWidth = 920;
    static constexpr int spacing = 16;

    // Takes the two panels as its children.
    WorkArea(QWidget* outlinePanel, QWidget* viewportPanel, QWidget* parent = nullptr);

    void setViewportShown(bool shown);
    bool sideBySide() const;
    QWidget* outlinePanel() const { return _outline; }
    QWidget* viewportPanel() const { return _viewport; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QWidget* _outline;
    QWidget* _viewport;
    bool _viewportShown = false;
};

} // namespace quirewell
