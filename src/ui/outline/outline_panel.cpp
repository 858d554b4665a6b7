#include "ui/outline/outline_panel.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quirewell {

OutlinePanel::OutlinePanel(OutlinePanelActions actions, QWidget* parent)
    : QFrame(parent), _actions(std::move(actions)) {
    setAccessibleName(tr("Outline"));
    auto* column = new QVBoxLayout(this);
    // Inside the card's 1 px border, which the content must not cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 14, 10);
    auto* title = new QLabel(tr("Outline"));
    title->setObjectName(QStringLiteral("panelTitle"));
    _addItem =
        new QPushButton(Icons::icon(Icons::Kind::plus, Theme::scheme().primary), tr("Add item"));
    _addItem->setObjectName(QStringLiteral("textButton"));
    _addItem->setAutoDefault(false);
    connect(_addItem, &QPushButton::clicked, this, [this] { _actions.onAddItem(); });
    header->addWidget(title, 1);
    header->addWidget(_addItem);
    column->addLayout(header);

    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    _body = new QStackedWidget;
    _empty = new QLabel;
    _empty->setObjectName(QStringLiteral("cardHint"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _list = new OutlineListView(_actions);
    _body->addWidget(_empty);
    _body->addWidget(_list);
    column->addWidget(_body, 1);
}

void OutlinePanel::setScrollController(OutlineScrollController* controller) {
    _list->setScrollController(controller);
}

void OutlinePanel::setInputs(const Inputs& inputs) {
    _addItem->setEnabled(inputs.hasDocument);
    const bool listed = inputs.hasDocument && inputs.items && !inputs.items->empty();
    if (!inputs.hasDocument) {
        _empty->setText(tr("Load a PDF to create an outline."));
    } else if (!listed) {
        _empty->setText(tr("No outline items yet."));
    }
    _body->setCurrentWidget(listed ? static_cast<QWidget*>(_list) : _empty);
    _list->setInputs({listed ? inputs.items : nullptr, inputs.expandedItems, inputs.selectedItem,
                      inputs.changes});
}

QString OutlinePanel::emptyText() const {
    return _body->currentWidget() == _empty ? _empty->text() : QString();
}

void OutlinePanel::paintEvent(QPaintEvent*) {
    // A white card with rounded corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFFDEDED8), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace quirewell
