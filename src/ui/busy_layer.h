#pragma once

#include <QWidget>

#include <cstddef>
#include <optional>

class QLabel;
class QProgressBar;

namespace quirewell {

class SaveProgressCard;

// Covers the body while a load or a save runs: dims it and takes every pointer event aimed at
// it. Shows a spinner with what is being loaded, or the save card while saving; screen readers
// hear the same as its name.
class BusyLayer : public QWidget {
    Q_OBJECT
public:
    explicit BusyLayer(QWidget* parent);

    void setSaving(bool saving, double progress, const QString& label);
    // The name of the document being loaded; none known shows "Loading…". While its outline
    // shows as it is read: how many top-level items are read whole of how many, and how many
    // items show so far.
    struct Progress {
        std::size_t done = 0;
        std::size_t of = 0;
        std::size_t items = 0;
    };
    void setLoading(const QString& documentName, std::optional<Progress> progress = {});
    QLabel* loadingText() const { return _loadingText; }
    QProgressBar* loadingBar() const { return _loadingBar; }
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
    QLabel* _loadingText;
    QProgressBar* _loadingBar;
    bool _progressShown = false;
    SaveProgressCard* _card;
};

} // namespace quirewell
