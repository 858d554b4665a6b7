/*
 * Shows the progress of a save as a title, a percentage and a thin bar. The constructor builds the
 * row and the bar once; setProgress() then feeds all three from one fraction, and the getters read
 * back what the widgets hold, so no copy of the state is kept beside them.
 */
#include "ui/save_progress_card.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace quirewell {

SaveProgressCard::SaveProgressCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("card"));
    setFixedWidth(340);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(Icons::Kind::save, Theme::scheme().primary).pixmap(26, 26));
    _label = new QLabel;
    _label->setObjectName(QStringLiteral("cardTitle"));
    _percentage = new QLabel;
    _percentage->setObjectName(QStringLiteral("cardHint"));
    row->addWidget(icon);
    row->addWidget(_label, 1);
    row->addWidget(_percentage);
    column->addLayout(row);
    _bar = new QProgressBar;
    // A thousand steps let the bar move by tenths of a percent, finer than the text beside it.
    _bar->setRange(0, 1000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    column->addWidget(_bar);
}

// Takes a fraction, not a percentage: 0.125 shows as "13%" and sets the bar to 125. The accessible
// name is built last, since it reads the new percentage text.
void SaveProgressCard::setProgress(double progress, const QString& label) {
    _label->setText(label);
    // Halves round away from zero.
    _percentage->setText(QString::number(std::lround(progress * 100)) + u'%');
    _bar->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    setAccessibleName(label + u' ' + _percentage->text());
}

QString SaveProgressCard::label() const {
    return _label->text();
}
QString SaveProgressCard::percentage() const {
    return _percentage->text();
}
int SaveProgressCard::barValue() const {
    return _bar->value();
}

} // namespace quirewell
