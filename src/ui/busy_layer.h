#pragma once

#include <QWidget>

namespace quirewell {

class SaveProgressCard;

// Covers the body while a load or a save runs: dims it and takes every pointer event aimed at
// it. Shows a spinner, or the save card while saving.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit BusyLayer(QWidget* parent);

    void setSaving(bool saving, double progress, const QString& label);
    SaveProgressCard* card() const { return _card; }
    QWidget* spinner() const { return _spinner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _spinner;
    SaveProgressCard* _card;
};

} // namespace quirewell
