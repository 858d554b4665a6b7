#pragma once

#include "model/page_labels.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace quirewell {

// Edits a document's printed page numbers as a short table of ranges (first PDF page, style,
// prefix, first number), with a preview of a few pages' labels. The common case takes one step:
// "PDF page [19] is printed page [1]" fills in roman numerals before it and numbers from it.
class PageLabelsDialog : public QDialog {
    Q_OBJECT
public:
    PageLabelsDialog(PageLabels current, int pageCount, QWidget* parent = nullptr);

    // The ranges as the table holds them now.
    PageLabels labels() const;
    // What Set gave; none for Cancel or Escape.
    const std::optional<PageLabels>& result() const { return _result; }

    QTableWidget* table() const { return _table; }
    QSpinBox* bodyPage() const { return _bodyPage; }
    QSpinBox* bodyNumber() const { return _bodyNumber; }
    QPushButton* fillButton() const { return _fill; }
    QPushButton* addButton() const { return _add; }
    QPushButton* removeButton() const { return _remove; }
    QPushButton* setButton() const { return _set; }
    QString previewText() const;

    static QCoro::Task<std::optional<PageLabels>> ask(QWidget* parent, PageLabels current,
                                                      int pageCount);

private:
    void _showRanges(const PageLabels& labels);
    void _appendRange(const PageLabelRange& range);
    void _fillInBody();
    void _updatePreview();

    int _pageCount;
    QTableWidget* _table;
    QSpinBox* _bodyPage;
    QSpinBox* _bodyNumber;
    QPushButton* _fill;
    QPushButton* _add;
    QPushButton* _remove;
    QPushButton* _set;
    QLabel* _preview;
    std::optional<PageLabels> _result;
};

} // namespace quirewell
