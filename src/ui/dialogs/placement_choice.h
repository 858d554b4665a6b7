#pragma once

#include "editor/outline_import_request.h"

#include <QHBoxLayout>

class QRadioButton;

namespace quirewell {

// "Put the items" in place of the outline, after it, or under the selected item: the choice the
// import dialogs end with. An empty outline is replaced unless the user says otherwise.
class PlacementChoice : public QHBoxLayout {
    Q_OBJECT
public:
    // `titleLength` cuts the selected item's title on the label (whole in its tooltip and for
    // screen readers), so that a long one does not widen the dialog.
    PlacementChoice(const OutlineImportRequest& request, int titleLength);

    ImportPlacement chosen() const;

    QRadioButton* replaceButton() const { return _replace; }
    QRadioButton* afterButton() const { return _after; }
    QRadioButton* underButton() const { return _under; }

private:
    QRadioButton* _replace;
    QRadioButton* _after;
    QRadioButton* _under;
};

} // namespace quirewell
