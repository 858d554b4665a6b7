/*
 * Shows the program's version, purpose and licence above a table of the libraries it uses. The
 * texts come from build-time constants, and the versions of Qt and qpdf are also asked of the
 * loaded libraries. The constructor builds the whole dialog once, drawing on the static functions,
 * which need no dialog and can be called without one.
 */
#include "ui/dialogs/about_dialog.h"

#include "ui/icons.h"

#include "build_info.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <qpdf/QPDF.hh>

namespace quirewell {

namespace {

// Gives the build version alone when the running one is empty or equal. Otherwise it gives both:
// built "1.0" and running "1.1" read "1.0 (running 1.1)".
QString withRunning(const char* built, const std::string& running) {
    const QString found = QString::fromLatin1(built);
    const QString loaded = QString::fromStdString(running);
    return loaded.isEmpty() || loaded == found
               ? found
               : found + AboutDialog::tr(" (running %1)").arg(loaded);
}

// The label is made without a parent; the layout it is added to hands it to the dialog, which then
// owns it. A null object name leaves the name unset.
QLabel* selectable(const QString& text, const char* objectName = nullptr) {
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (objectName != nullptr) {
        label->setObjectName(QString::fromLatin1(objectName));
    }
    return label;
}

} // namespace

QString AboutDialog::version() {
    return QString::fromLatin1(buildInfo::version);
}

std::vector<AboutDialog::Library> AboutDialog::libraries() {
    // Qt and qpdf report their own version at run time, so these two can show a difference; the
    // other two entries give the build version alone.
    return {
        {QStringLiteral("Qt"), withRunning(buildInfo::qtVersion, qVersion()), tr("GNU LGPL 3.0")},
        {QStringLiteral("qpdf"), withRunning(buildInfo::qpdfVersion, QPDF::QPDFVersion()),
         tr("Apache License 2.0")},
        {QStringLiteral("QCoro"), QString::fromLatin1(buildInfo::qcoroVersion), tr("MIT License")},
        {QStringLiteral("nlohmann-json"), QString::fromLatin1(buildInfo::nlohmannJsonVersion),
         tr("MIT License")},
    };
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("About Quirewell"));
    setAccessibleName(tr("About Quirewell"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 16);
    column->setSpacing(14);

    auto* head = new QHBoxLayout;
    head->setSpacing(18);
    auto* icon = new QLabel;
    // The size is in logical pixels: at a device pixel ratio of 2 the pixmap holds 144 by 144 real
    // ones, so the icon stays sharp.
    icon->setPixmap(Icons::programIcon().pixmap(QSize(72, 72), devicePixelRatioF()));
    icon->setAccessibleName(tr("Quirewell icon"));
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(selectable(tr("Quirewell"), "panelTitle"));
    titles->addWidget(selectable(tr("Version %1").arg(version()), "cardHint"));
    auto* description = selectable(
        tr("Edits the bookmarks (the navigable table of contents) of PDF documents, and saves "
           "them in a new PDF."));
    description->setWordWrap(true);
    titles->addWidget(description);
    // The notice --version prints, as one paragraph.
    auto* licence = selectable(
        QString::fromLatin1(buildInfo::licenceNotice).trimmed().replace(u'\n', u' '), "cardHint");
    licence->setWordWrap(true);
    titles->addWidget(licence);
    head->addLayout(titles, 1);
    column->addLayout(head);

    auto* madeWith = new QVBoxLayout;
    madeWith->setSpacing(8);
    madeWith->addWidget(selectable(tr("Made with"), "cardTitle"));
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(24);
    table->setVerticalSpacing(6);
    int row = 0;
    for (const Library& library : libraries()) {
        auto* name = selectable(library.name);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        table->addWidget(name, row, 0);
        table->addWidget(selectable(library.version), row, 1);
        table->addWidget(selectable(library.licence), row, 2);
        ++row;
    }
    // The licence column takes the spare width, so names and versions stay close together.
    table->setColumnStretch(2, 1);
    madeWith->addLayout(table);
    column->addLayout(madeWith);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role in Qt's button box, so a click arrives as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Enter and the screen reader's first word land on the one thing to do here.
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setDefault(true);
    close->setFocus();
    setMinimumWidth(480);
}

} // namespace quirewell
