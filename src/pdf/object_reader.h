#pragma once

#include <qpdf/Buffer.hh>
#include <qpdf/InputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFXRefEntry.hh>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quirewell {

// Objects read one at a time. qpdf resolves an object packed in an object stream by parsing the
// whole stream, with every other object in it; this parses only the object itself, from the
// same place with the same parser, so it reads what qpdf would. For such an object it returns a
// copy, not the document's object, whose references still lead into the document; any other
// object is the document's own. Only for documents that opened without repairs, whose
// cross-reference table can be trusted.
class ObjectReader {
public:
    // `file` is the bytes qpdf reads, for looking at unpacked objects where they stand; without
    // them only packed objects are looked at.
    explicit ObjectReader(QPDF& pdf, std::string_view file = {});

    // Throws when the object cannot be read alone exactly as qpdf would read it: an object
    // stream with anything unusual in its header, an object that parses only with repairs.
    // The caller then asks qpdf, which repairs and reports.
    QPDFObjectHandle get(QPDFObjGen id);
    // Whether qpdf's walk of the page tree takes the object for a page as it stands, without
    // a repair, told from its bytes alone without parsing them: an object packed in an object
    // stream, or a dictionary standing where the cross-reference table puts it, whose own /Type
    // is /Page and whose bytes hold neither "Kids" nor a # escape that could spell a key. False
    // whenever that cannot be told so cheaply, which says nothing about the object.
    bool isPlainPage(QPDFObjGen id);
    // A link of an outline entry: absent, a reference, or any other value (which leads to no
    // entry).
    struct Link {
        enum class Kind { absent, reference, other };
        Kind kind = Kind::absent;
        QPDFObjGen id; // of a reference
        bool operator==(const Link&) const = default;
    };
    struct EntryLinks {
        Link parent;
        Link first;
        Link next;
    };
    // The /Parent, /First and /Next of a dictionary as qpdf reads them, told from its bytes
    // without parsing them, for walks over a big outline that must not have qpdf parse every
    // object stream the outline is packed in. None whenever that cannot be told so cheaply
    // (any object but a plain dictionary, a key with a # escape, a link given twice), which
    // says nothing about the object.
    std::optional<EntryLinks> links(QPDFObjGen id);
    // Warnings that qpdf recorded while this parsed objects it then refused: qpdf records them
    // again when it reads those objects itself.
    int warningsCaused() const { return _warningsCaused; }

private:
    struct Packed {
        std::shared_ptr<Buffer> data;
        std::shared_ptr<InputSource> input;
        std::unordered_map<int, qpdf_offset_t> offsets; // object number -> where it starts
        std::size_t first = 0;                          // where the objects start
        std::optional<bool> whole; // read by qpdf to its end; unset until checked
    };

    Packed& stream(int number);
    // Whether qpdf reads every object of the stream, or gives up on the rest of them at an
    // integer beyond 64 bits.
    static bool _readWhole(Packed& packed);
    // The packed object's stream and offset; none for an object that is not packed.
    std::optional<std::pair<Packed*, qpdf_offset_t>> _packed(QPDFObjGen id);

    bool _isUnpackedPlainPage(QPDFObjGen id, qpdf_offset_t offset) const;
    // Where the dictionary of the unpacked object at `offset` starts, after its "N G obj".
    std::optional<std::size_t> _unpackedDictionary(QPDFObjGen id, qpdf_offset_t offset) const;
    // Whether "endobj" follows the dictionary that ends at `end`, as qpdf expects.
    bool _endsUnpacked(std::size_t end) const;
    void _findSectionObjects();
    // An object qpdf holds already, or may: its answer is the one to give.
    bool _heldByQpdf(QPDFObjGen id) const;

    QPDF& _pdf;
    std::string_view _file;
    std::map<QPDFObjGen, QPDFXRefEntry> _xref;
    std::unordered_map<int, Packed> _streams;
    int _warningsCaused = 0;
    // The numbers of the cross-reference streams qpdf read, which it keeps under them.
    std::set<int> _sectionObjects;
    bool _sectionsKnown = false; // without a file, or sections it could not follow: none known
};

} // namespace quirewell
