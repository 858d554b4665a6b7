#pragma once

#include <QLineEdit>

namespace quirewell {

// A text field drawn as an outlined box whose label sits in a gap of the box's top edge, so
// every field of every row says what it holds without a column header.
class OutlinedField : public QLineEdit {
    Q_OBJECT
public:
    OutlinedField(const QString& label, QWidget* parent = nullptr);

    const QString& label() const { return _label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _label;
};

} // namespace quirewell
