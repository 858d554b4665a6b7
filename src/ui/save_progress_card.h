#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace quirewell {

// The card that stands on the busy layer while a save runs.
class SaveProgressCard : public QFrame {
    Q_OBJECT
public:
    explicit SaveProgressCard(QWidget* parent = nullptr);

    void setProgress(double progress, const QString& label);
    QString label() const;
    QString percentage() const;
    int barValue() const;

private:
    QLabel* _label;
    QLabel* _percentage;
    QProgressBar* _bar;
};

} // namespace quirewell
