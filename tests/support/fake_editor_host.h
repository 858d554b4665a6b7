/*
 * Stands in for the desktop so that editor code can run without windows. A dialog method first
 * records its call, then takes the front answer of its queue and returns it, so a test fills the
 * queues beforehand and reads the records afterwards. The coroutines here finish without
 * suspending. An empty queue throws, and the exception reaches whoever awaits the task, so an
 * unexpected dialog fails the test instead of hanging it.
 */
#pragma once

#include "editor/editor_host.h"

#include <QStringList>

#include <deque>
#include <stdexcept>
#include <vector>

namespace quirewell::testing {

// A scripted desktop: dialogs answer from queues, and what the editor showed is recorded.
class FakeEditorHost : public EditorHost {
public:
    struct SaveRequest {
        QString title;
        QString suggestedName;
        std::optional<QString> folder;
        SavedKind kind = SavedKind::pdf;
    };

    // In these queues an empty optional is itself an answer, the user dismissing the dialog. It
    // differs from an empty queue, which means that the test expected no dialog and makes next()
    // throw.
    std::deque<std::optional<OpenedFile>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<PendingExitAction>> exitAnswers;
    std::deque<std::optional<AddOutlineItemRequest>> addAnswers;
    // Each answer is the text of the entry to choose, or none to dismiss the menu.
    std::deque<std::optional<QString>> menuAnswers;
    std::deque<std::optional<QString>> passwordAnswers;
    // Each answer is the text of the answer to choose, or none to close the question.
    // Each answer of the page numbers dialog, none to close it; and what it was shown.
    std::deque<std::optional<PageLabels>> pageLabelAnswers;
    std::vector<std::pair<PageLabels, int>> pageLabelDialogs;
    // Shared by the import from text and the import from headings: a test that opens both must
    // queue the answers in the order in which the dialogs come up. The requests are still recorded
    // apart, in the two vectors below.
    std::deque<std::optional<OutlineImport>> importAnswers;
    std::vector<OutlineImportRequest> importDialogs;
    std::vector<OutlineImportRequest> headingsDialogs;
    std::deque<std::optional<QString>> questionAnswers;
    // Each choice in the list of drafts set aside, by document name, none to close it; and
    // what each list showed.
    std::deque<std::optional<QString>> setAsideAnswers;
    std::vector<std::vector<SetAsideDraft>> setAsideLists;

    int openRequests = 0;
    std::vector<SaveRequest> saveRequests;
    int exitQuestions = 0;
    struct AddDialog {
        // Points at the caller's list and is no copy: it shows the list as it stands when the test
        // looks, with later edits included, and may be followed only while that list lives.
        const OutlineList* items;
        int pageCount;
        OutlineItemPtr selected;
    };
    std::vector<AddDialog> addDialogs;
    struct Menu {
        QPoint at;
        std::vector<MenuEntry> entries;
        MenuLevel level;
        // The texts, "---" for a divider and "text >" for an entry that opens a menu.
        QStringList texts() const {
            QStringList list;
            for (const auto& e : entries) {
                list << (e.divider ? QStringLiteral("---") : e.text + (e.opensMenu ? " >" : ""));
            }
            return list;
        }
    };
    std::vector<Menu> menus;
    std::vector<QString> messages;
    int shortcutSheets = 0;
    int aboutSheets = 0;
    // Each question for a password: the document's name and whether the last one was wrong.
    std::vector<std::pair<QString, bool>> passwordQuestions;
    std::vector<Question> questions;
    // Holds the last text copied; an earlier one is overwritten.
    QString clipboard;
    int frames = 0;

    QCoro::Task<std::optional<OpenedFile>> chooseFileToOpen() override {
        ++openRequests;
        co_return next(openAnswers, "open");
    }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                         std::optional<QString> folder,
                                                         SavedKind kind) override {
        // Recorded before the answer is taken, so the request can still be inspected when the
        // queue turns out to be empty.
        saveRequests.push_back({title, suggestedName, folder, kind});
        co_return next(saveAnswers, "save");
    }
    void showMessage(const QString& message) override { messages.push_back(message); }
    void showKeyboardShortcuts() override { ++shortcutSheets; }
    void showAbout() override { ++aboutSheets; }
    QCoro::Task<std::optional<QString>> askForPassword(QString documentName,
                                                       bool wrongBefore) override {
        passwordQuestions.emplace_back(documentName, wrongBefore);
        co_return next(passwordAnswers, "password");
    }
    // The test answers by text and the caller gets a position: with the answers "Keep" and "Drop",
    // a queued "Drop" returns 1. A text that the question does not offer throws, so a reworded
    // answer shows up as a failure and is not taken for a dismissal.
    QCoro::Task<std::optional<int>> ask(Question question) override {
        questions.push_back(question);
        const std::optional<QString> choice = next(questionAnswers, "question");
        if (!choice) {
            co_return std::nullopt;
        }
        const auto index = question.answers.indexOf(*choice);
        if (index < 0) {
            throw std::logic_error("the question has no answer " + choice->toStdString());
        }
        co_return int(index);
    }
    QCoro::Task<std::optional<PendingExitAction>> askAboutUnsavedChanges() override {
        ++exitQuestions;
        co_return next(exitAnswers, "unsaved changes");
    }
    QCoro::Task<> copyToClipboard(QString text) override {
        clipboard = text;
        co_return;
    }
    QCoro::Task<std::optional<AddOutlineItemRequest>>
    askForNewOutlineItem(const OutlineList& items, int pageCount,
                         OutlineItemPtr selected) override {
        addDialogs.push_back({&items, pageCount, std::move(selected)});
        co_return next(addAnswers, "add outline item");
    }
    // Turns a document name into the index of the first draft that bears it, so of two drafts with
    // the same name the later one cannot be chosen here. The unnamed flag is neither used nor
    // recorded.
    QCoro::Task<std::optional<int>> chooseSetAsideDraft(std::vector<SetAsideDraft> drafts,
                                                        bool) override {
        setAsideLists.push_back(drafts);
        const std::optional<QString> choice = next(setAsideAnswers, "drafts set aside");
        if (!choice) {
            co_return std::nullopt;
        }
        for (std::size_t i = 0; i < drafts.size(); ++i) {
            if (drafts[i].documentName == *choice) {
                co_return int(i);
            }
        }
        throw std::logic_error("no draft set aside of " + choice->toStdString());
    }
    QCoro::Task<std::optional<PageLabels>> askForPageLabels(PageLabels current,
                                                            int pageCount) override {
        pageLabelDialogs.push_back({std::move(current), pageCount});
        co_return next(pageLabelAnswers, "page numbers");
    }
    QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromText(OutlineImportRequest request) override {
        importDialogs.push_back(std::move(request));
        co_return next(importAnswers, "import");
    }
    QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromHeadings(OutlineImportRequest request) override {
        headingsDialogs.push_back(std::move(request));
        co_return next(importAnswers, "headings");
    }
    // Returns the chosen entry's `value`, not its position in the menu as ask() does for its
    // answers. Dividers are passed over, and the first entry with the text wins.
    QCoro::Task<std::optional<int>> showMenu(QPoint at, std::vector<MenuEntry> entries,
                                             MenuLevel level) override {
        // `entries` is copied into the record, not moved, because the search below still needs it.
        menus.push_back({at, entries, level});
        const std::optional<QString> choice = next(menuAnswers, "menu");
        if (!choice) {
            co_return std::nullopt;
        }
        for (const auto& e : entries) {
            if (!e.divider && e.text == *choice) {
                co_return e.value;
            }
        }
        throw std::logic_error("the menu has no entry " + choice->toStdString());
    }
    // Completes at once, so code that waits for a frame carries on without an event loop; `frames`
    // tells how often it waited.
    QCoro::Task<> nextFrame() override {
        ++frames;
        co_return;
    }

private:
    // Takes answers first in, first out, and removes each one, so an answer serves one dialog.
    // `dialog` only names the culprit in the error message.
    template <typename T> static T next(std::deque<T>& answers, const char* dialog) {
        if (answers.empty()) {
            throw std::logic_error(std::string("the test gave no answer for the ") + dialog +
                                   " dialog");
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

} // namespace quirewell::testing
