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
    // A value that will not be saved as it shows: the box is drawn in the error colour, with the
    // short text in the label's place ("→ 30", the page a save writes) and the whole of it as the
    // tooltip. An empty text takes the warning away.
    void setWarning(const QString& label, const QString& text);
    const QString& warning() const { return _warning; }
    // Muted text at the box's right end, outside what can be edited: the printed page number
    // beside a page's number. Empty for none.
    void setAside(const QString& text);
    const QString& aside() const { return _aside; }
    // The width that shows `widest` (or the text, when wider) whole beside the aside.
    int fittingWidth(const QString& widest) const;
    // The label as drawn: the warning's when there is one.
    const QString& shownLabel() const { return _warning.isEmpty() ? _label : _warningLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int asideGap = 8;

    QString _label;
    QString _warningLabel;
    QString _warning;
    QString _aside;
};

} // namespace quirewell
