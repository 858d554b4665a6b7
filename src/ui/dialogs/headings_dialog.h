#pragma once

#include "editor/outline_import_request.h"
#include "model/heading_outline.h"
#include "ui/dialogs/placement_choice.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace quirewell {

// An outline suggested from the document's headings. Reads every page off the window's thread
// with a progress bar (Cancel stops at once), then shows the heading styles found, each with its
// level, count and a sample, and the tree they give. A style can be left out, given another level
// or merged into another; the tree follows at once. The item under the pointer or the keyboard is
// shown in the viewport, at its heading's line.
class HeadingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit HeadingsDialog(OutlineImportRequest request, QWidget* parent = nullptr);
    ~HeadingsDialog() override;

    // What "Use N items" gave; none for Cancel or Escape.
    const std::optional<OutlineImport>& result() const { return _result; }

    // Reads the document's headings; readingDone() follows unless the dialog went first.
    QCoro::Task<> readHeadings();
    bool reading() const { return _reading; }
    int pagesRead() const { return _pagesRead->load(); }
    const HeadingOutline::Found& found() const { return _found; }
    const OutlineList& preview() const { return _items; }

    // Style `index` on or off, at `level`, or merged into `into`: the tree follows.
    void setStyleOn(int index, bool on);
    void setStyleLevel(int index, int level);
    void mergeStyle(int index, int into);

    QProgressBar* progressBar() const { return _progress; }
    QLabel* statusLabel() const { return _status; }
    QTreeWidget* stylesList() const { return _styles; }
    QCheckBox* styleOnBox() const { return _styleOn; }
    QSpinBox* levelBox() const { return _level; }
    QComboBox* mergeChoice() const { return _mergeInto; }
    QPushButton* mergeButton() const { return _merge; }
    QTreeWidget* previewTree() const { return _tree; }
    QRadioButton* replaceButton() const { return _placement->replaceButton(); }
    QRadioButton* afterButton() const { return _placement->afterButton(); }
    QRadioButton* underButton() const { return _placement->underButton(); }
    QPushButton* useButton() const { return _use; }
    QPushButton* cancelButton() const { return _cancel; }

    static QCoro::Task<std::optional<OutlineImport>> ask(QWidget* parent,
                                                         OutlineImportRequest request);

signals:
    void readingDone();

private:
    void _showStyles();
    void _showSelectedStyle();
    void _showTree();
    void _showItem(QTreeWidgetItem* item);
    void _useNow();
    void reject() override;

    OutlineImportRequest _request;
    HeadingOutline::Found _found;
    OutlineList _items;
    bool _reading = false;
    bool _updating = false;
    std::shared_ptr<std::atomic<bool>> _cancelled;
    std::shared_ptr<std::atomic<int>> _pagesRead;
    std::optional<OutlineImport> _result;

    QStackedWidget* _stages;
    QLabel* _status;
    QProgressBar* _progress;
    QTimer* _progressTimer;
    QTreeWidget* _styles;
    QCheckBox* _styleOn;
    QSpinBox* _level;
    QComboBox* _mergeInto;
    QPushButton* _merge;
    QTreeWidget* _tree;
    PlacementChoice* _placement;
    QPushButton* _use;
    QPushButton* _cancel;
};

} // namespace quirewell
