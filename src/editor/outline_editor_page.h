#pragma once

#include "editor/add_outline_item_request.h"
#include "editor/document_reader.h"
#include "editor/dragged_outline_item.h"
#include "editor/outline_import_request.h"
#include "editor/outline_scroll_controller.h"
#include "editor/store_notice.h"
#include "editor/viewer_controller.h"
#include "model/draft_change_set.h"
#include "model/outline_item.h"
#include "store/outline_draft_store.h"
#include "store/recent_documents_store.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

class QTimer;
class QUndoStack;

namespace quirewell {

class EditorHost;

// The fixed entries of the Files menu.
enum class FileMenuAction {
    load,
    save,
    revert,
    toggleReplaceExisting,
    toggleShowOutlineOnOpen,
    pageNumbers,
    importText,
    outlineFromHeadings,
    exportText,
    toggleViewport,
    showShortcuts,
    showAbout,
    setAsideDrafts
};
// "Open in the PDF up to level N": groups down to the level open when the PDF opens, deeper
// ones closed; 0 closes every group.
struct OpenGroupsInPdf {
    int level = 0;
};
// What the Files menu passes on: a fixed entry, a recent document to open again, or how many
// levels of groups open in the PDF.
using FileMenuChoice = std::variant<FileMenuAction, RecentDocument, OpenGroupsInPdf>;

// Where an item stands: the list that holds it (the outline itself, or its parent's children)
// and its position there. Used at once, never stored.
struct SiblingLocation {
    OutlineList* siblings = nullptr;
    std::size_t index = 0;
    OutlineItemPtr parent; // the item whose children the list is; none at the top
};

// The editor state of the one page: the loaded document, the outline being edited and every
// view flag, with the operations that change them. Views read the state through the accessors,
// call operations, and rebuild themselves on changed(); the editor knows no widgets. Only the
// editor's operations write its fields.
class OutlineEditorPage : public QObject {
    Q_OBJECT
public:
    explicit OutlineEditorPage(EditorHost& host, QObject* parent = nullptr);
    ~OutlineEditorPage() override;

    const OutlineList& outline() const { return _outline; }
    const OutlineList& baselineOutline() const { return _baselineOutline; }
    const std::unordered_set<OutlineItemPtr>& expandedItems() const { return _expandedItems; }
    OutlineScrollController* outlineScrollController() const { return _outlineScrollController; }
    ViewerController* viewerController() const { return _viewerController; }
    const std::optional<QByteArray>& pdfBytes() const { return _pdfBytes; }
    // The password that opened the loaded PDF, empty for none. Held in memory only, for as long
    // as the document is loaded: never written to drafts, recent documents or logs.
    const std::string& pdfPassword() const { return _pdfPassword; }
    const std::optional<QString>& documentPath() const { return _documentPath; }
    int pageCount() const { return _pageCount; }
    int viewportPage() const { return _viewportPage; }
    bool isLoading() const { return _isLoading; }
    // The name of the document being loaded, for the busy layer to say what it waits for.
    const QString& loadingName() const { return _loadingName; }
    // While a document shows as it is read: how many of its top-level items are read whole,
    // of how many, and how many items it shows so far.
    struct LoadingProgress {
        std::size_t done = 0;
        std::size_t of = 0;
        std::size_t items = 0;
    };
    const std::optional<LoadingProgress>& loadingProgress() const { return _loadingProgress; }
    bool isSaving() const { return _isSaving; }
    double saveProgress() const { return _saveProgress; }
    const QString& saveProgressLabel() const { return _saveProgressLabel; }
    bool replaceExistingOutlines() const { return _replaceExistingOutlines; }
    // Whether plain numbers typed in page fields are printed page numbers; a setting of the
    // document, kept with its draft.
    bool typePrintedPageNumbers() const { return _typePrintedPageNumbers; }
    void toggleTypePrintedPageNumbers();
    bool showViewport() const { return _showViewport; }
    bool hasUnsavedChanges() const { return _hasUnsavedChanges; }
    bool showDraftNotice() const { return _showDraftNotice; }
    // The program's own files set aside or left alone, until dismissed; empty: none shown.
    const StoreNotice& storeNotice() const { return _storeNotice; }
    bool showChanges() const { return _showChanges; }
    bool selectionMenuOpen() const { return _selectionMenuOpen; }
    const std::optional<QString>& selectedPdfText() const { return _selectedPdfText; }
    const OutlineItemPtr& selectedItem() const { return _selectedItem; }
    const std::optional<QString>& errorMessage() const { return _errorMessage; }
    // A field the outline view is to give the keyboard to, scrolled into view; each request has
    // a new number.
    struct FieldToFocus {
        OutlineItemPtr item;
        bool pageField = false;
        int request = 0;
    };
    const FieldToFocus& fieldToFocus() const { return _fieldToFocus; }
    // The document's printed page numbers as edited; empty when it has none.
    const PageLabels& pageLabels() const { return _pageLabels; }
    // Whether they differ from the file's: a save then writes them.
    bool pageLabelsChanged() const { return _pageLabels != _baselinePageLabels; }
    // Whether the PDF opens with its outline shown (the catalog's /PageMode), as edited; a
    // setting of the document like its page numbers.
    bool showOutlineOnOpen() const { return _showOutlineOnOpen; }
    bool showOutlineOnOpenChanged() const {
        return _showOutlineOnOpen != _baselineShowOutlineOnOpen;
    }
    void toggleShowOutlineOnOpen();
    // Gives the document other printed page numbers, as one step of the history.
    void setPageLabels(PageLabels labels);
    // Asks the user for them ("Page numbers…"), then sets them.
    QCoro::Task<> editPageLabels();
    // Puts the items in place of the outline, after it, or under the selected item, as one step
    // of the history; the first of them is selected.
    // `what` names the step; "import outline" when empty.
    void importItems(OutlineList items, ImportPlacement placement, const QString& what = {});
    // Asks for text to read as items ("Import outline from text…"), then imports them.
    QCoro::Task<> importOutlineFromText();
    // Suggests items from the document's headings ("Outline from headings…"), then puts those
    // the user takes where the user says.
    QCoro::Task<> outlineFromHeadings();
    // Writes the outline as plain text to a file the user chooses; true once written.
    QCoro::Task<bool> exportOutlineAsText();
    // How the edited outline differs from the document's.
    const DraftChangeSet& draftChanges() const { return _draftChanges; }
    // Newest first, as the store last gave them.
    const std::vector<RecentDocument>& recentDocuments() const { return _recentDocuments; }

    // Undo history of the outline's edits; cleared when a document is loaded, a draft restored
    // or the outline saved, since the items are new objects then.
    bool canUndo() const;
    bool canRedo() const;
    // What the next undo or redo would do, "rename", "move", ...; empty when there is none.
    QString undoText() const;
    QString redoText() const;
    int undoSteps() const;
    // Counts undos and redos: fields showing what was typed show their item's value again.
    int historyRevision() const { return _historyRevision; }
    // Changes with every repaint after which the rows shown could stand otherwise: the tree,
    // the items opened, the change set or whether changes are shown. A keystroke in a field
    // changes only its item's values, and leaves it as it is.
    std::uint64_t outlineShapeRevision() const { return _shapeRevision; }

    // Find in titles: matches in display order of the whole tree, collapsed parts included.
    bool findOpen() const { return _findOpen; }
    const QString& findText() const { return _findText; }
    const OutlineList& findMatches() const { return _findMatches; }
    // The same matches, for the rows to ask whether they are one.
    const std::unordered_set<OutlineItemPtr>& findMatchSet() const { return _findMatchSet; }
    // The index in findMatches of the match gone to; -1 for none.
    int currentMatch() const { return _currentMatch; }

    // Once the window shows: loads the recent documents and, side by side and without waiting
    // for them, the file the program was started with (with its draft, as any load), or else
    // restores the newest draft.
    void start(std::optional<QString> file = std::nullopt);
    // A file the desktop hands over, dropped on the window: loaded as any other, unless a load
    // or a save is running, whose result would replace it. False when refused.
    bool openFile(const QString& path);
    bool acceptsFiles() const { return !_isLoading && !_isSaving; }

    // Has the views rebuilt from the fields just set.
    void repaint();

    void showError(const QString& message);
    void markDirty();
    // As markDirty, after an edit of these items' own values (title, page, look) alone, or of
    // nothing in the outline when empty: the change set is updated for them, not compared whole.
    void markItemsDirty(const std::vector<OutlineItemPtr>& items);
    void dismissError();
    QCoro::Task<> copyError();
    void toggleViewport();
    // The viewer shows another page; the viewport's header follows it.
    void setViewportPage(int page);
    // The changes toggle: shows or hides how the outline differs from the file's.
    void toggleShowChanges();
    // The recovered-draft notice's close button.
    void dismissDraftNotice();
    void dismissStoreNotice();
    // Lists the recovery drafts set aside; the one chosen replaces the open document's outline
    // as one undo step, and is then its working draft.
    QCoro::Task<> openSetAsideDrafts();
    // Each file of the store notice, why, and where it is now.
    QCoro::Task<> showStoreNoticeDetails();
    // The recovered-draft notice's "Discard draft": after asking, opens the file as it is and
    // removes the draft.
    QCoro::Task<> discardDraft();
    // "Revert to saved": reads the document's file again, dropping the edits and the draft;
    // asks first when there are unsaved changes.
    QCoro::Task<> revertToSaved();
    // Whether the document was read from a file at its path, which can be read again.
    bool canRevert() const { return _pdfBytes && _documentFile; }

    // Tree operations. Each change of the outline is one step of the undo history. Lists passed in
    // are lists of the edited outline (the outline itself or an item's children), as the outline
    // panel shows them; a list and index that no longer name an item of the outline change nothing.

    // Selecting the selected item again clears the selection.
    void selectOutlineItem(const OutlineItemPtr& item);
    void toggleExpanded(const OutlineItemPtr& item);
    // The title as typed, untrimmed and possibly empty.
    void updateTitle(const OutlineItemPtr& item, const QString& title);
    // The page as typed, even outside the document; none removes the item's page.
    void updatePage(const OutlineItemPtr& item, std::optional<int> page);
    void removeItem(const OutlineList& siblings, std::size_t index);
    // Appends an empty child on the highest page of the parent's subtree and brings it into view.
    void addChild(const OutlineList& siblings, std::size_t index);
    // A drop of the outline list; refused when the target is the item or lies inside it.
    void moveDraggedItem(const DraggedOutlineItem& dragged, const OutlineItemPtr& target,
                         OutlineDropPlacement placement);
    // Adds the new item as one undo step; without a usable target, by its page.
    void placeNewItem(const OutlineItemPtr& item, AddItemPlacement placement,
                      const OutlineItemPtr& target, int page);
    // The dialog that makes a new item with a title, a page and a place in the tree. It offers
    // `current` (the row the keyboard is on) first as the place, else the selected item.
    QCoro::Task<> openAddItemDialog(OutlineItemPtr current = nullptr);

    // Keyboard editing of one item; each is one undo step, and a refused one changes nothing.
    // A new empty item after the item, or as its last child, on the item's page.
    OutlineItemPtr addItemNextTo(const OutlineItemPtr& item, bool asChild);
    // Among its siblings, one place up or down.
    bool moveItemUp(const OutlineItemPtr& item);
    bool moveItemDown(const OutlineItemPtr& item);
    // The last child of its previous sibling; the next sibling of its parent.
    bool indentItem(const OutlineItemPtr& item);
    bool outdentItem(const OutlineItemPtr& item);
    void removeOutlineItem(const OutlineItemPtr& item);

    // How an item looks in a PDF reader and where it lands; each change is one undo step.
    void setItemStyle(const OutlineItemPtr& item, const OutlineStyle& style);
    void toggleBold(const OutlineItemPtr& item);
    void toggleItalic(const OutlineItemPtr& item);
    void setItemColor(const OutlineItemPtr& item, std::optional<std::uint32_t> color);
    // Whether the item's children show when the PDF opens; the editor's own expanding is apart.
    void setOpenInPdf(const OutlineItemPtr& item, bool open);
    // Items with children open in the PDF down to the level (1 is the top), closed below it.
    void openInPdfUpToLevel(int level);
    // The page and how it is shown; none is the top of the page.
    void setItemTarget(const OutlineItemPtr& item, int page, std::optional<OutlineTarget> target);
    // "Set target to this view": the selected item lands where the viewport's top edge is, at
    // its zoom. False, with a message, when no item is selected or no page is shown.
    bool setTargetToView();

    void undo();
    void redo();
    // The typing in a field is over: the next keystroke starts a new undo step.
    void finishTyping();

    void expandAll();
    void collapseAll();

    // Find: opening remembers which items are expanded, closing gives that back, with the path
    // to the match stopped on.
    void openFind();
    void setFindText(const QString& text);
    void findNext();
    void findPrevious();
    void closeFind();
    // Case and accents left out: "Etude" finds "Étude".
    static QString foldedForFind(const QString& text);

    // "Show page": the viewport goes to the item's page, clamped to the document.
    void jumpViewportToOutlineItem(const OutlineItemPtr& item);
    // The viewer's report of its selection; an empty or blank text is none.
    void onPdfTextSelectionChanged(const QString& text);
    // A right-click on the viewer, at the position in the window's coordinates: the menus that
    // make an outline item from the selected text.
    QCoro::Task<> showPdfSelectionMenu(QPoint at);

    // The key of the item's row in the outline list, made on the first request.
    RowKey rowKeyFor(const OutlineItemPtr& item);
    // The item's position among the rows the outline list shows; -1 when it shows none.
    int flatOutlineIndex(const OutlineItemPtr& item) const;
    // Whether the item is one of the list's items or lies anywhere below them.
    static bool containsItem(const OutlineList& items, const OutlineItemPtr& item);

    QCoro::Task<> loadPdf();
    // Never fails: errors end in the error panel. Refused, with a message, while another load
    // or a save runs.
    QCoro::Task<> loadPdfFromPathOrBytes(std::optional<QString> path,
                                         std::optional<QByteArray> bytes = std::nullopt,
                                         std::optional<QString> displayName = std::nullopt);

    // True when the new file was written and has become the loaded document. Refused, with a
    // message, while a load or another save runs.
    QCoro::Task<bool> savePdf();
    // The periodic timer that animates the save card while the background write runs; the
    // caller stops it. Owned by the editor.
    QTimer* startSaveProgressAnimator(qint64 byteCount);
    // The animated value t seconds into writing a source of byteCount bytes.
    static double saveProgressAt(double seconds, qint64 byteCount);

    // Whether the application may exit, after asking about unsaved changes.
    QCoro::Task<bool> confirmExit();

    QCoro::Task<> handleFileMenuSelection(std::optional<FileMenuChoice> choice);

signals:
    void changed();
    // The draft writes asked for so far have ended; `written` is false when one failed.
    void draftWritesEnded(bool written);

private:
    void _showSnack(const QString& message);
    void _updateSaveProgress(const QString& label, double value);
    // Recovery drafts.
    void _refreshDraftChanges();
    void _scheduleDraftSave();
    // Writes the document's draft as it is now. One write at a time: asked while one runs, it
    // is written again after it, so the newest state lands last. Never throws: a failure ends
    // in the error panel, and the result is false.
    QCoro::Task<bool> _saveDraft();
    // Once the draft writes asked for so far have ended; false when one failed.
    QCoro::Task<bool> _draftWritesEnded();
    // Writes the current document's draft now, before another is opened or the program ends.
    QCoro::Task<bool> _persistCurrentDraftIfNeeded();
    // Deletes the document's draft. Never throws: gives the failure, for the caller to show.
    QCoro::Task<std::optional<QString>> _removeDraft(QString path);
    QCoro::Task<> _restoreDraft();
    // What the user must know of the draft files read: each damaged one (set aside), and one of
    // another version when it is the draft of `path` (or of any document, without a path).
    void _reportDraftProblems(const std::vector<DraftProblem>& problems,
                              const std::optional<QString>& path);
    // The draft, when it was made for the file just read, or when the user chooses it though it
    // may not have been; else none, and the draft is set aside. Cancelled when the user gave no
    // answer (Escape, the window's close button): the document is not to be opened, and the
    // draft stays where it is.
    struct FittingDraft {
        bool cancelled = false;
        std::optional<OutlineDraft> draft;
        bool forAnotherFile = false; // applied although it may be another file's
    };
    QCoro::Task<FittingDraft> _draftIfItFits(std::optional<OutlineDraft> draft, QString path,
                                             int pageCount);
    // Refuses, with a message, when a load or a save runs.
    bool _refuseWhileBusy();
    // Reads a PDF, with the password given first and then asking for one for as long as it
    // needs one; none when the user gives up. Other failures are thrown.
    struct ReadDocument {
        DocumentReader::Document document; // its outline is `outline`
        OutlineList outline;
        std::string password;
    };
    QCoro::Task<std::optional<ReadDocument>> _readAskingPassword(std::optional<QString> path,
                                                                 std::optional<QByteArray> bytes,
                                                                 QString name,
                                                                 std::string password = {});
    // The same, read in steps: the reading once the document opened, with what it holds but
    // its outline.
    struct StartedReading {
        std::unique_ptr<DocumentReading> reading;
        DocumentReader::Document opened;
        std::string password;
    };
    QCoro::Task<std::optional<StartedReading>>
    _startReadingAskingPassword(std::optional<QString> path, std::optional<QByteArray> bytes,
                                QString name, std::string password = {});
    // The rest of a reading, put together: the document read and its outline; none when the
    // editor went meanwhile.
    struct WholeRead {
        DocumentReader::Document document;
        OutlineList outline;
    };
    QCoro::Task<std::optional<WholeRead>> _readTheRest(DocumentReading& reading,
                                                       DocumentReader::Document opened);
    // Makes the document the loaded one as soon as its top level is read, and each top-level
    // item whole as it comes, the busy layer saying how far it got. Gives the warnings, or
    // none when the editor went meanwhile. A failure once the document was taken closes it
    // again: an outline shown in part must never be saved.
    QCoro::Task<std::optional<QStringList>> _takeAsItIsRead(DocumentReading& reading,
                                                            DocumentReader::Document opened,
                                                            QString name, std::string password);
    // Back to no document, as at start.
    void _dropDocument();
    // Reads the document's file again and makes it the document as it is, its draft removed;
    // `done` is the confirmation. Nothing changes when the file cannot be read or the draft
    // cannot be removed: the failure is shown after `failurePrefix`.
    QCoro::Task<> _reopenWithoutDraft(QString done, QString failurePrefix);

    // Recent documents. Loading reports its own failure; recording gives it back, for the
    // caller to show after its own confirmation, which would otherwise wipe it at once.
    QCoro::Task<> _loadRecentDocuments();
    QCoro::Task<std::optional<QString>> _recordRecentDocument(QString path, int pageCount);
    // Says that a damaged list of recent documents was set aside, and where.
    void _saySetAside(const std::optional<QString>& setAside);
    // Adds a draft file that could not be used to the store notice.
    void _noteDraftProblem(const DraftProblem& problem);
    // The failure of a change to the recent list, for the caller to show; none for a list of
    // another version, which is said once and left as it is.
    std::optional<QString> _recentListFailure(const std::exception& e);
    // The confirmation, then what the user must know about the file read, then a failure to
    // record it among the recent documents.
    void _confirm(const QString& message, const std::optional<QString>& recordFailure,
                  const QStringList& warnings = {});
    QCoro::Task<> _openRecentDocument(RecentDocument document);
    // A document just read, with the outline to edit (copies of its draft's, or of its own) and
    // how that differs from the document's.
    struct Opening {
        QByteArray bytes;
        QString path;
        int pageCount = 0;
        PageLabels pageLabels;          // the file's
        PageLabels editedPageLabels;    // the draft's, else the file's
        bool showOutline = false;       // the file's
        bool editedShowOutline = false; // the draft's, else the file's
        OutlineList baseline;
        OutlineList edited;
        DraftChangeSet changes;
        bool unsaved = false;
        std::optional<bool> draftReplaceExisting; // set when a draft was applied
        std::string password;
        bool typePrinted = false; // as the draft applied says
        int retargeted = 0;       // items of a draft for another file whose targets went
    };
    // A draft for another file keeps no target of that file (OutlineItem::dropTargetsNotIn).
    static Opening _opening(QByteArray bytes, QString path, int pageCount, PageLabels labels,
                            bool showOutline, OutlineList baseline,
                            const std::optional<OutlineDraft>& draft,
                            bool draftForAnotherFile = false);
    // Said after a draft for another file is applied, when some of its items lost targets.
    static QStringList _retargetedWarning(int retargeted);
    // Saving, in steps: writes the new file and makes it the loaded document.
    // `notSavedAsShown` is said after "Saved ...".
    QCoro::Task<bool> _writeAndOpenSaved(OutlineList items, QString target,
                                         QStringList notSavedAsShown);
    // Before a save that would leave items out or give them other pages: asks, and on "Go back"
    // brings the first such item's field into view with the keyboard. True to save.
    QCoro::Task<bool> _confirmValuesNotSavedAsShown();
    // Makes the document the loaded one, and the view starts afresh.
    void _takeDocument(Opening opening, bool showDraftNotice);

    // The list of the edited outline that is `siblings`, when its item at index lies in it.
    OutlineList* _editableList(const OutlineList& siblings, std::size_t index);
    static OutlineItemPtr _removeOutlineItem(OutlineList& items, const OutlineItemPtr& item);
    static std::optional<SiblingLocation> _findLocation(OutlineList& items,
                                                        const OutlineItemPtr& item);
    void _insertItemByPage(const OutlineItemPtr& item, int page);
    bool _insertItemBeforeGreaterPage(OutlineList& items, const OutlineItemPtr& item, int page);
    void _addItemFromRequest(const AddOutlineItemRequest& request);
    void _addItemFromPdfSelection(const QString& text, int page, AddItemPlacement placement,
                                  std::optional<OutlineTarget> landing);
    // Inserts a new item inside the caller's repaint and undo step.
    void _placeNewItem(const OutlineItemPtr& item, AddItemPlacement placement,
                       const OutlineItemPtr& target, int page);
    void _expandPathToItem(const OutlineItemPtr& item);
    bool _expandPathToItemIn(const OutlineList& items, const OutlineItemPtr& item);
    // Scrolls by an estimate once the current frame is drawn, then centres the row as soon as
    // it has a view, trying once a frame.
    QCoro::Task<> _scrollOutlineItemIntoView(OutlineItemPtr item);

    // Undo history.
    class EditCommand;
    // What the import dialogs work over: the document and where the items may go.
    OutlineImportRequest _importRequest() const;
    struct Place {
        OutlineItemPtr parent; // none at the top level
        std::size_t index = 0;
    };
    OutlineList& _listOf(const OutlineItemPtr& parent);
    // Where the item stands in the edited outline, in the form an undo step keeps.
    std::optional<Place> _placeOf(const OutlineItemPtr& item);
    // Expands the item, and remembers it for the undo step being made.
    void _expand(const OutlineItemPtr& item);
    // Records the change just made as one step: the item moved from one place to another
    // (either may be none, for an item added or removed).
    void _recordMove(const QString& text, const OutlineItemPtr& item, std::optional<Place> from,
                     std::optional<Place> to, OutlineItemPtr selectedBefore);
    void _recordField(bool title, const OutlineItemPtr& item, const QString& titleBefore,
                      std::optional<int> pageBefore);
    // What a look step changes of an item.
    struct Look {
        std::optional<int> page;
        std::optional<OutlineTarget> target;
        OutlineStyle style;
        bool closed = false;
        bool operator==(const Look&) const = default;
    };
    static Look _lookOf(const OutlineItem& item);
    static void _setLook(OutlineItem& item, const Look& look);
    // Gives each item its new look, as one step; items whose look it already is are left out,
    // and nothing is recorded when none is left.
    void _changeLooks(const QString& text, std::vector<std::pair<OutlineItemPtr, Look>> looks);
    void _clearHistory();
    // The views catch up with an undo or redo, and the item it changed comes into sight.
    void _afterStep();
    // Expands the path to the item and scrolls its row into view once the repaint that the
    // caller makes next has been drawn.
    void _bringIntoView(const OutlineItemPtr& item);
    void _moveTo(const OutlineItemPtr& item, const Place& from, const Place& to,
                 const QString& text);
    void _findMatchesNow();
    void _goToMatch(int index);
    void _stepMatch(int direction);

    EditorHost& _host;

    OutlineList _outline;
    OutlineList _baselineOutline;
    std::unordered_set<OutlineItemPtr> _expandedItems;
    OutlineScrollController* _outlineScrollController;
    ViewerController* _viewerController;
    std::unordered_map<OutlineItemPtr, RowKey> _rowKeys;
    RowKey _nextRowKey = 1;
    std::optional<QByteArray> _pdfBytes;
    std::string _pdfPassword;
    std::optional<QString> _documentPath;
    // The file at the document's path as it was read, recorded in its drafts.
    std::optional<DraftSourceFile> _documentFile;
    int _pageCount = 0;
    int _viewportPage = 1;
    bool _isLoading = false;
    bool _loadStarting = false; // the draft of the document being replaced is being written
    QString _loadingName;
    std::optional<LoadingProgress> _loadingProgress;
    bool _isSaving = false;
    double _saveProgress = 0;
    QString _saveProgressLabel = QStringLiteral("Preparing PDF");
    bool _replaceExistingOutlines = true;
    bool _typePrintedPageNumbers = false;
    bool _showViewport = false;
    bool _hasUnsavedChanges = false;
    bool _showDraftNotice = false;
    StoreNotice _storeNotice;
    bool _showChanges = false;
    bool _selectionMenuOpen = false;
    std::optional<QString> _selectedPdfText;
    OutlineItemPtr _selectedItem;
    std::optional<QString> _errorMessage;
    QTimer* _draftSaveTimer = nullptr;
    // Draft writes: the states asked for and written, counted, while one write runs.
    int _draftsAsked = 0;
    int _draftsWritten = 0;
    bool _draftWriting = false;
    bool _draftWritesFailed = false;
    // A recent list of another version was found and said: it is left alone from then on.
    bool _recentListForeign = false;
    DraftChangeSet _draftChanges = DraftChangeSet::empty();
    std::vector<RecentDocument> _recentDocuments;
    // Counts the loads begun, so that a start-up restore that ends after a load drops its result.
    int _loadsBegun = 0;
    QUndoStack* _history;
    int _historyRevision = 0;
    std::uint64_t _shapeRevision = 1;
    // Set by an edit of items' own values for its repaint; how many items were open then.
    bool _repaintKeepsShape = false;
    std::size_t _expandedAtRepaint = 0;
    FieldToFocus _fieldToFocus;
    PageLabels _pageLabels;
    PageLabels _baselinePageLabels;
    bool _showOutlineOnOpen = false;
    bool _baselineShowOutlineOnOpen = false;
    OutlineItemPtr _shownAfterStep;
    // Set by an undo or redo that changed only these items' own values, or nothing of the
    // outline (then empty).
    std::optional<std::vector<OutlineItemPtr>> _valuesChangedByStep;
    std::vector<OutlineItemPtr> _expandedByEdit;
    bool _findOpen = false;
    QString _findText;
    OutlineList _findMatches;
    std::unordered_set<OutlineItemPtr> _findMatchSet;
    int _currentMatch = -1;
    std::unordered_set<OutlineItemPtr> _expandedBeforeFind;
};

} // namespace quirewell
