/*
 * Lays out three exclusive radio buttons and reads them back as an ImportPlacement. The request
 * decides how they start: whether "under" can be picked, what it is called, and which button is
 * checked.
 */
#include "ui/dialogs/placement_choice.h"

#include "ui/dialogs/dialog_parts.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>

namespace quirewell {

PlacementChoice::PlacementChoice(const OutlineImportRequest& request, int titleLength) {
    addWidget(new QLabel(tr("Put the items")));
    _replace = new QRadioButton(tr("In place of the outline"));
    _after = new QRadioButton(tr("After the outline"));
    _under = new QRadioButton(
        request.hasSelection ? tr("Under “%1”").arg(shortTitle(request.selectedTitle, titleLength))
                             : tr("Under the selected item"));
    if (request.hasSelection) {
        _under->setToolTip(tr("Under “%1”").arg(request.selectedTitle));
        _under->setAccessibleName(_under->toolTip());
    }
    _under->setEnabled(request.hasSelection);
    // The buttons are exclusive through the group, whatever parent widget the layout later gives
    // them.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {_replace, _after, _under}) {
        group->addButton(button);
        addWidget(button);
    }
    addStretch(1);
    (request.outlineEmpty ? _replace : _after)->setChecked(true);
}

// "After" is the fallback, so a value comes back even if no button is checked.
ImportPlacement PlacementChoice::chosen() const {
    return _replace->isChecked() ? ImportPlacement::replace
           : _under->isChecked() ? ImportPlacement::under
                                 : ImportPlacement::after;
}

} // namespace quirewell
