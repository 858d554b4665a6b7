#pragma once

#include "editor/add_outline_item_request.h"
#include "editor/outline_import_request.h"
#include "model/page_labels.h"
#include "store/outline_draft_store.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quirewell {

// The choices of the dialog shown when the window closes with unsaved changes.
enum class PendingExitAction { save, ignore, cancel };

// A question with its answers, as buttons; the first is the one Return chooses.
struct Question {
    QString title;
    QString text;
    QStringList answers;
    // The answer that takes the focus, and Return, where the others would lose work; none: the
    // first.
    std::optional<int> safeAnswer;
};

// One entry of a pop-up menu the editor shows.
struct MenuEntry {
    QString text;
    int value = 0;
    bool opensMenu = false; // drawn with a chevron: choosing it opens another menu
    bool divider = false;   // a line, not an entry
};

// Whether a menu opens on its own or from the entry of the menu before (`MenuEntry::opensMenu`),
// as a submenu that the key back towards that menu closes.
enum class MenuLevel { top, submenu };

// Everything the editor asks of the desktop. The main window answers with real widgets; editor
// tests answer with a script.
class EditorHost {
public:
    struct OpenedFile {
        QString path;
        QString name;
        std::optional<QByteArray> bytes; // none when the dialog could not read the file
    };

    virtual ~EditorHost() = default;

    // The open-file dialog for one PDF, which also reads the chosen file. None when cancelled.
    virtual QCoro::Task<std::optional<OpenedFile>> chooseFileToOpen() = 0;
    // What a save-file dialog saves: a PDF, or plain text.
    enum class SavedKind { pdf, text };
    // The save-file dialog: it adds ".pdf" (".txt" for text) to a name without it, then asks
    // before replacing a file of the name it gives back. None when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QString title,
                                                                 QString suggestedName,
                                                                 std::optional<QString> folder,
                                                                 SavedKind kind) = 0;
    // Asks the question; the index of the answer chosen, none when it is closed without one.
    virtual QCoro::Task<std::optional<int>> ask(Question question) = 0;
    // The transient message bar: each message for 4 seconds, one after another.
    virtual void showMessage(const QString& message) = 0;
    // The unsaved-changes dialog. None when it closes without a choice.
    virtual QCoro::Task<std::optional<PendingExitAction>> askAboutUnsavedChanges() = 0;
    // Puts plain text on the clipboard; done once the clipboard holds it.
    virtual QCoro::Task<> copyToClipboard(QString text) = 0;
    // The add-item dialog over the outline and page count given; `selected`, the row selected
    // in the outline (or none), is the target it offers first. None when it closes without a
    // request.
    virtual QCoro::Task<std::optional<AddOutlineItemRequest>>
    askForNewOutlineItem(const OutlineList& items, int pageCount, OutlineItemPtr selected) = 0;
    // The document's printed page numbers, to edit, over its page count; none when the dialog
    // closes without them.
    virtual QCoro::Task<std::optional<PageLabels>> askForPageLabels(PageLabels current,
                                                                    int pageCount) = 0;
    // The dialog that reads text (a printed table of contents, or an outline exported as text)
    // into items for the document; none when it closes without importing.
    virtual QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromText(OutlineImportRequest request) = 0;
    // The dialog that suggests items from the document's headings; none when it closes without
    // using them.
    virtual QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromHeadings(OutlineImportRequest request) = 0;
    // A pop-up menu at the position, in the window's coordinates; the value of the chosen entry,
    // none when it is dismissed.
    virtual QCoro::Task<std::optional<int>> showMenu(QPoint at, std::vector<MenuEntry> entries,
                                                     MenuLevel level) = 0;
    // The password that opens the named document; `wrongBefore` when the last one given did
    // not. None when the user gives up.
    virtual QCoro::Task<std::optional<QString>> askForPassword(QString documentName,
                                                               bool wrongBefore) = 0;
    // The recovery drafts set aside, with their document, date and reason; the index of the one
    // to apply to the open document (`canApply`), none when the list closes without one.
    virtual QCoro::Task<std::optional<int>> chooseSetAsideDraft(std::vector<SetAsideDraft> drafts,
                                                                bool canApply) = 0;
    // The sheet of keyboard shortcuts; returns while it shows.
    virtual void showKeyboardShortcuts() = 0;
    // The program's name, version and the libraries it is made with; returns while it shows.
    virtual void showAbout() = 0;
    // Resumes once the window has drawn what the last repaint showed.
    virtual QCoro::Task<> nextFrame() = 0;
};

} // namespace quirewell
