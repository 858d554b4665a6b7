#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

namespace quirewell {

// A dialog's title, as every dialog of the program shows it.
inline QLabel* dialogTitle(const QString& text) {
    auto* title = new QLabel(text);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 19px;"));
    return title;
}

// A title cut to fit a label, with an ellipsis where it was cut.
inline QString shortTitle(const QString& title, int length = 40) {
    return title.size() <= length ? title : title.left(length - 1).trimmed() + QStringLiteral("…");
}

// A flat button, which Return does not press.
inline QPushButton* textButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("textButton"));
    button->setAutoDefault(false);
    return button;
}

} // namespace quirewell
