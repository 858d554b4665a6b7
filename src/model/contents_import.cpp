#include "model/contents_import.h"

#include "model/outline_text_form.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

namespace quirewell {

namespace {

// Case and runs of white space do not tell a heading from its line in the contents.
QString searchable(const QString& text) {
    return text.simplified().toCaseFolded();
}

// Entries looked for, and how far from its printed number an entry's page may be.
constexpr std::size_t kEntriesAsked = 24;
constexpr std::size_t kOpening = 8;
constexpr int kBefore = 5;
constexpr int kAfter = 40;
// Reading a page's text takes about a millisecond on a full page: the search reads at most
// this many, so that it never holds up the window.
constexpr int kMostPagesRead = 80;
// A title this short is printed on too many pages to tell anything.
constexpr int kShortestTitle = 4;
constexpr int kContentsTitles = 3;

} // namespace

ContentsImport::Read ContentsImport::read(const QString& text,
                                          const ContentsParser::Options& options) {
    Read read;
    if (ContentsParser::isTextForm(text)) {
        read.textForm = true;
        OutlineTextForm::Read form = OutlineTextForm::read(text);
        read.items = std::move(form.items);
        read.problems = std::move(form.problems);
        read.problemLines = std::move(form.problemLines);
    } else {
        ContentsParser::Result result = ContentsParser::parse(text, options);
        read.items = result.items();
        read.entries = std::move(result.entries);
        read.problems = std::move(result.problems);
        read.problemLines = std::move(result.problemLines);
        read.skipped = std::move(result.skipped);
    }
    return read;
}

ContentsImport::Offset ContentsImport::findOffset(const std::vector<ContentsParser::Entry>& entries,
                                                  int pageCount,
                                                  const std::function<QString(int page)>& pageText,
                                                  int skippedFrom, int skippedTo) {
    // The entries looked for: a printed number and a title long enough to tell something.
    struct Candidate {
        std::size_t entry;
        int printed;
        QString title; // as searched
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        bool number = false;
        const int printed = entries[i].printed.toInt(&number);
        QString title = searchable(entries[i].title);
        if (number && title.size() >= kShortestTitle) {
            candidates.push_back({i, printed, std::move(title)});
        }
    }
    std::unordered_map<int, QString> texts;
    const QString unread;
    // The search reads at most so many pages; the check of what it found a few more.
    std::size_t mostRead = kMostPagesRead;
    const auto textOf = [&](int page) -> const QString& {
        auto at = texts.find(page);
        if (at == texts.end()) {
            if (texts.size() >= mostRead) {
                return unread;
            }
            at = texts.emplace(page, searchable(pageText(page))).first;
        }
        return at->second;
    };
    const auto skipped = [&](int page) { return page >= skippedFrom && page <= skippedTo; };
    // Each candidate looked for on the pages near its printed number votes for the offset that
    // puts it on the one page it is printed on; the offset with the most votes, two at least and
    // more than any other, wins. `asked` holds places in `candidates`.
    const auto search = [&](const std::vector<std::size_t>& asked) {
        std::vector<std::vector<int>> printedOn(asked.size());
        std::unordered_map<int, int> titlesOnPage;
        for (std::size_t k = 0; k < asked.size(); ++k) {
            const Candidate& c = candidates[asked[k]];
            for (int page = std::max(1, c.printed - kBefore);
                 page <= std::min(pageCount, c.printed + kAfter); ++page) {
                if (!skipped(page) && textOf(page).contains(c.title)) {
                    printedOn[k].push_back(page);
                    ++titlesOnPage[page];
                }
            }
        }
        // A page that holds three of the titles or more is the contents, where every title
        // stands.
        const auto contentsPage = [&](int page) { return titlesOnPage[page] >= kContentsTitles; };
        std::map<int, std::vector<std::pair<std::size_t, int>>> votes;
        for (std::size_t k = 0; k < asked.size(); ++k) {
            std::erase_if(printedOn[k], contentsPage);
            if (printedOn[k].size() == 1) {
                const Candidate& c = candidates[asked[k]];
                votes[printedOn[k].front() - c.printed].emplace_back(c.entry, printedOn[k].front());
            }
        }
        Offset found;
        found.asked = int(asked.size());
        std::size_t best = 0;
        std::size_t second = 0;
        for (auto& [offset, voters] : votes) {
            if (voters.size() > best) {
                second = best;
                best = voters.size();
                found.offset = offset;
                found.agreed = voters;
            } else {
                second = std::max(second, voters.size());
            }
        }
        if (best < 2 || best == second) {
            return Offset{std::nullopt, {}, found.asked};
        }
        return found;
    };
    // The opening candidates first: their pages lie close together, so a few pages tell the
    // offset, and the others are only looked for where it puts them. Those are spread over the
    // whole contents, so that one chapter's odd numbering does not decide.
    const std::size_t opening = std::min(kOpening, candidates.size());
    std::vector<std::size_t> spread;
    const std::size_t spreadCount = std::min(kEntriesAsked, candidates.size());
    for (std::size_t k = 0; k < spreadCount; ++k) {
        spread.push_back(k * candidates.size() / spreadCount);
    }
    std::vector<std::size_t> first(opening);
    std::iota(first.begin(), first.end(), std::size_t(0));
    Offset found = search(first);
    if (!found.offset) {
        return search(spread);
    }
    mostRead = texts.size() + kEntriesAsked;
    for (const std::size_t k : spread) {
        if (k < opening) {
            continue;
        }
        ++found.asked;
        const Candidate& c = candidates[k];
        const int page = c.printed + *found.offset;
        if (page >= 1 && page <= pageCount && !skipped(page) && textOf(page).contains(c.title)) {
            found.agreed.emplace_back(c.entry, page);
        }
    }
    return found;
}

ContentsImport::Offset ContentsImport::checkPages(const std::vector<ContentsParser::Entry>& entries,
                                                  const std::function<QString(int page)>& pageText,
                                                  int skippedFrom, int skippedTo) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].page && entries[i].couldBe.empty() &&
            searchable(entries[i].title).size() >= kShortestTitle &&
            !(*entries[i].page >= skippedFrom && *entries[i].page <= skippedTo)) {
            candidates.push_back(i);
        }
    }
    Offset checked;
    const std::size_t asked = std::min(kEntriesAsked, candidates.size());
    for (std::size_t k = 0; k < asked; ++k) {
        const std::size_t i = candidates[k * candidates.size() / asked];
        ++checked.asked;
        if (standsIn(entries[i].title, pageText(*entries[i].page))) {
            checked.agreed.emplace_back(i, *entries[i].page);
        }
    }
    return checked;
}

bool ContentsImport::standsIn(const QString& title, const QString& pageText) {
    const QString wanted = searchable(title);
    return !wanted.isEmpty() && searchable(pageText).contains(wanted);
}

} // namespace quirewell
