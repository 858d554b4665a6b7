/*
 * Builds a red-tinted frame with a heading row above the short error text. The short text is what
 * the user reads and can select, while the full report stays out of sight and leaves through the
 * copy button. Both strings are kept as members, so the accessors give them back unchanged.
 */
#include "ui/copyable_framework_error.h"

#include "ui/icons.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quirewell {

CopyableFrameworkError::CopyableFrameworkError(const QString& shortText, const QString& report,
                                               QWidget* parent)
    : QFrame(parent), _shortText(shortText), _report(report) {
    const QColor darkRed(0xB7, 0x1C, 0x1C);
    setObjectName(QStringLiteral("frameworkError"));
    // The selector by object name keeps the background on this frame; a bare rule would spread to
    // the child widgets.
    setStyleSheet(QStringLiteral("#frameworkError { background: #FDECEA; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(Icons::icon(Icons::Kind::error, darkRed).pixmap(20, 20));
    auto* heading = new QLabel(tr("User interface error"));
    heading->setStyleSheet(QStringLiteral("color: #B71C1C; font-weight: bold;"));
    auto* copy = new QToolButton;
    copy->setObjectName(QStringLiteral("iconButton"));
    copy->setIcon(Icons::icon(Icons::Kind::copy, darkRed));
    copy->setToolTip(tr("Copy error"));
    copy->setAccessibleName(tr("Copy error"));
    // The report is read from the member at the time of the click, and the connection ends with
    // this widget.
    connect(copy, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(_report); });
    row->addWidget(icon);
    // The heading takes the spare width, which pushes the copy button to the right edge.
    row->addWidget(heading, 1);
    row->addWidget(copy);
    column->addLayout(row);

    auto* text = new QLabel(shortText);
    text->setObjectName(QStringLiteral("frameworkErrorText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setStyleSheet(QStringLiteral("color: #7F0000;"));
    column->addWidget(text);
}

} // namespace quirewell
