#pragma once

#include "model/outline_style.h"
#include "model/outline_target.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quirewell {

class OutlineItem;
// Which items' JSON maps get an "origin" key: none; those that have an origin; every item, null
// for an item that has none, which tells that such an item is new.
enum class OriginKeys { none, known, all };
using OutlineItemPtr = std::shared_ptr<OutlineItem>;
using OutlineList = std::vector<OutlineItemPtr>;
using Json = nlohmann::ordered_json;

// Outlines nested deeper than this are not read: a malformed PDF or JSON file must not be able
// to overflow the stack of any recursive walk over the tree.
inline constexpr int kMaxOutlineDepth = 1000;

// A text of a kept entry that most entries leave out: a pointer's size where it is absent, and
// one allocation where it is there, for an outline may keep hundreds of thousands of entries.
// Reads as a std::optional<std::string>.
class KeptText {
public:
    KeptText() = default;
    KeptText(std::nullopt_t) {} // NOLINT: as an optional
    KeptText(std::string text)  // NOLINT: as an optional
        : _text(std::make_unique<const std::string>(std::move(text))) {}
    KeptText(const char* text) : KeptText(std::string(text)) {} // NOLINT: as an optional
    KeptText(std::optional<std::string> text)                   // NOLINT: as an optional
        : _text(text ? std::make_unique<const std::string>(std::move(*text)) : nullptr) {}
    KeptText(const KeptText& other)
        : _text(other._text ? std::make_unique<const std::string>(*other._text) : nullptr) {}
    KeptText(KeptText&&) noexcept = default;
    KeptText& operator=(KeptText other) noexcept {
        _text = std::move(other._text);
        return *this;
    }
    ~KeptText() = default;

    explicit operator bool() const { return _text != nullptr; }
    bool has_value() const { return _text != nullptr; }
    const std::string& operator*() const { return *_text; }
    const std::string* operator->() const { return _text.get(); }
    void reset() { _text.reset(); }
    std::optional<std::string> optional() const {
        return _text ? std::optional<std::string>(*_text) : std::nullopt;
    }

    bool operator==(const KeptText& other) const {
        return _text ? other._text && *_text == *other._text : !other._text;
    }
    bool operator==(const std::string& text) const { return _text && *_text == text; }
    bool operator==(const char* text) const { return _text && *_text == text; }
    bool operator==(std::nullopt_t) const { return !_text; }

private:
    std::unique_ptr<const std::string> _text;
};

// What a PDF said about an outline entry beyond its title and page: every key of the entry but
// the links the writer makes (/Parent, /Prev, /Next, /First, /Last, /Count). Saving writes it
// back as it was: the title's bytes while the item keeps the title it was read with, the
// destination and action while it keeps its page, the rest always. PDF values are held in PDF
// syntax, in ASCII (bytes beyond it as octal escapes), and direct where they can be; a value
// that can only name an object of the document ("12 0 R") is tied to that document.
struct KeptEntry {
    int page = 1; // the page the entry was read with; 0 when its target was dropped
    // An explicit destination after its page: "[/XYZ 72 540.85 null]" of [page /XYZ ...].
    KeptText view;
    // A named destination as written: a name "/sec.1" or a string "(sec.1)".
    KeptText named;
    // Any other destination, whole as written: "[2 /Fit]", whose page is given as its 0-based
    // number, or one that leads to no page.
    KeptText destination;
    // The entry's action, when it has one; a GoTo action's /D is held in view, named or
    // destination.
    KeptText action;
    KeptText color;           // /C
    std::optional<int> flags; // /F when an integer: 1 italic, 2 bold
    bool closed = false;      // a negative /Count
    // Where the destination leads on its page, however the entry gives it (explicit, named,
    // through a GoTo action); none when it gives no view of a page.
    std::optional<OutlineTarget> target;
    // The /Title as written ("null" when there was none), kept where writing the title it reads
    // as would give other bytes, or where the save's trimming would change it: another encoding,
    // a language mark, white space at either end, a blank title.
    KeptText title;
    QString titleAsRead; // what that /Title reads as
    // The entry's keys not held above, as a dictionary: "<< /SE 12 0 R /F 2.0 >>".
    KeptText keys;
    // The document that values naming its objects belong to (PdfDocument::fingerprint); those
    // values are written only into that document.
    KeptText document;
    // The entry's own object ("12 0 R"): a save into the document it came from writes the item
    // into that object again, so that whatever refers to it still does.
    KeptText object;
    // Set where the fields above resolve a reference the entry held (an indirect /A, /Title or
    // /C, a destination to an object that is no page): every key of the entry but the links,
    // as read, references and all. A save into the same document writes these instead of the
    // fields, the title and the target while the item keeps them.
    KeptText asRead;

    bool operator==(const KeptEntry&) const = default;
    // The style /F and /C give.
    OutlineStyle style() const { return OutlineStyle::fromPdf(flags, color.optional()); }
    // For an entry of another file: what leads somewhere in that file (its destination, action
    // and objects) goes, and the item is written on its own page like a new one. Its title,
    // style and open state stay; values that name that file's objects are never written here.
    void dropTarget();
    Json toJson() const;
    // Throws TypeError for fields of the wrong type.
    static KeptEntry fromJson(const Json& map);
};

// An item's kept entry, shared by its copies (the baseline's and the edited outline's items, a
// draft's snapshot): written once, as the entry is read, and copied only where it is changed.
// Reads as a std::optional<KeptEntry>.
class SharedKept {
public:
    SharedKept() = default;
    SharedKept(std::nullopt_t) {} // NOLINT: as an optional
    SharedKept(KeptEntry entry)   // NOLINT: as an optional
        : _entry(std::make_shared<const KeptEntry>(std::move(entry))) {}
    SharedKept(const std::optional<KeptEntry>& entry) // NOLINT: as an optional
        : _entry(entry ? std::make_shared<const KeptEntry>(*entry) : nullptr) {}

    explicit operator bool() const { return _entry != nullptr; }
    bool has_value() const { return _entry != nullptr; }
    const KeptEntry& operator*() const { return *_entry; }
    const KeptEntry* operator->() const { return _entry.get(); }
    void reset() { _entry.reset(); }
    // The entry to change, copied first when another item shares it.
    KeptEntry& edit();

    bool operator==(const SharedKept& other) const {
        return _entry == other._entry || (_entry && other._entry && *_entry == *other._entry);
    }

private:
    std::shared_ptr<const KeptEntry> _entry;
};

// One node of an outline. Equal only to itself: everything that refers to an item (selection,
// expansion, change sets) holds its pointer, so the class is neither copyable nor comparable.
class OutlineItem {
public:
    explicit OutlineItem(QString title, std::optional<int> page = std::nullopt,
                         OutlineList children = {});
    OutlineItem(const OutlineItem&) = delete;
    OutlineItem& operator=(const OutlineItem&) = delete;

    static OutlineItemPtr create(QString title, std::optional<int> page = std::nullopt,
                                 OutlineList children = {});

    QString title;
    std::optional<int> page;
    OutlineList children;
    // How the page is shown; none opens the top of the page.
    std::optional<OutlineTarget> target;
    OutlineStyle style;
    // Whether the PDF opens with the children hidden. The editor's own expanding is apart.
    bool closed = false;
    // Set for items read from a PDF; carried by copies, drafts and the command line, and
    // ignored by change tracking.
    SharedKept kept;
    // For items read from a PDF: the place of the entry the item was read from among all
    // entries of the file's outline, counted from 0 in display order. Change tracking pairs
    // items by it, so a move, an insertion or a removal changes no other item.
    std::optional<int> origin;

    // Takes the target, style and open state the kept entry gives: for an item just read.
    void takeKeptLook();
    // Whether the target, style and open state are the kept entry's (a new item's: top of
    // page, plain, open).
    bool hasKeptTarget() const;
    bool hasKeptStyle() const;
    bool hasKeptClosed() const;

    // Whether the title is the one the PDF gave the item, as it was read: such a title is
    // written back with its own bytes, untrimmed, and the item kept even when it is blank.
    bool hasTitleAsRead() const;

    // Unique for the life of the process; names the item's fields in the views.
    std::uint64_t serial() const { return _serial; }

    OutlineItemPtr copy() const;
    // A tree ready to be written into a PDF: titles stripped, blank descendants dropped with
    // their subtrees. The item itself is kept even when its own title is blank. Titles as the
    // PDF gave them are left as they are: dropping a file's blank bookmark would lose data.
    OutlineItemPtr trimmed() const;
    std::optional<int> highestKnownPage() const;
    // What a save writes: the trimmed copy of each item whose trimmed title is not empty, or
    // whose title is as the PDF gave it.
    static OutlineList trimmedList(const OutlineList& items);

    // Gives every item its place in display order as its origin, counted from `first`: for an
    // outline just read, or a part of one that starts at that place.
    // Returns the place after the last item.
    static int numberOrigins(const OutlineList& items, int first = 0);
    // Gives each item of `edited` the origin of the item at the same place of `baseline`, level
    // by level, and none to items beyond it: pairing by position, for outlines saved without
    // origins.
    static void adoptOriginsByPosition(const OutlineList& baseline, const OutlineList& edited);
    // For a draft applied to a file that may not be the one it was made for: each item whose
    // kept entry is not the entry the file has at its origin loses its target (dropTarget).
    // Returns how many did.
    static int dropTargetsNotIn(const OutlineList& file, const OutlineList& items);
    // For a draft written before entries were kept: each item of `edited` that came from the
    // file (it has an origin) but keeps nothing of its entry takes what the baseline item it
    // came from keeps, with its target, style and open state, which such a draft could not
    // change.
    static void adoptKeptByOrigin(const OutlineList& baseline, const OutlineList& edited);
    // Whether any item map of the JSON outline has an "origin" key, even a null one: outlines
    // written before origins were kept have none.
    static bool jsonHasOrigins(const Json& array);

    Json toJson(OriginKeys origins = OriginKeys::known) const;
    // The same without "children", which toJson puts last.
    Json fieldsToJson(OriginKeys origins = OriginKeys::known) const;
    // "target", "style" and "closed" are written where they are not what "pdfEntry" gives (or,
    // without one, not a new item's), and read back the same way: a key left out is what the
    // PDF had. Throws TypeError for a "title", "page" or "origin" of the wrong type, and
    // std::invalid_argument for a tree nested deeper than kMaxOutlineDepth or a bad "target" or
    // "style".
    static OutlineItemPtr fromJson(const Json& map);

    // An outline as a JSON array of item maps; elements that are not objects are skipped.
    static Json listToJson(const OutlineList& items, OriginKeys origins = OriginKeys::known);
    static OutlineList listFromJson(const Json& array);
    // For outlines a person wrote: every element must be an item object and every "children"
    // an array. Failures name the place, "at outline[2].children[0]: ...", after `root`.
    static OutlineList listFromJsonStrict(const Json& array, const std::string& root);

    // Strips the white space set that titles are trimmed by (wider than QString::trimmed).
    static QString trimTitle(const QString& title);
    static bool isBlankTitle(const QString& title);
    // Trimmed, with every inner run of white space made one space: text selected across lines
    // becomes a one-line title. A next-line character (U+0085) inside is kept.
    static QString singleLineTitle(const QString& text);

private:
    static OutlineItemPtr fromJsonAt(const Json& map, int depth);
    static OutlineList listFromJsonAt(const Json& array, int depth);
    // The item of a map without its children; throws as fromJson does.
    static OutlineItemPtr _withoutChildren(const Json& map);
    static OutlineList _listFromJsonStrict(const Json& array, std::vector<std::size_t>& place,
                                           const std::string& root);

    std::uint64_t _serial;
};

} // namespace quirewell
