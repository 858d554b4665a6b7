#include "pdf/object_reader.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace quirewell {

namespace {

// Set up as qpdf sets up its own.
class DocumentTokenizer : public QPDFTokenizer {
public:
    DocumentTokenizer() { allowEOF(); }
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

void skipSpace(std::string_view data, std::size_t& at) {
    while (at < data.size() && isSpace(data[at])) {
        ++at;
    }
}

// Whether `word` stands at `at` as a word of its own to qpdf's tokenizer.
bool keywordAt(std::string_view data, std::size_t at, std::string_view word) {
    const std::size_t end = at + word.size();
    return data.substr(at, word.size()) == word &&
           (end >= data.size() || isSpace(data[end]) || isDelimiter(data[end]));
}

bool isNumber(std::string_view token) {
    return !token.empty() && token.size() <= 18 &&
           token.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether an unsigned integer fits the int that qpdf reads an object's number and generation
// into: a larger one it reads as INT_MAX, with a warning.
bool fitsInt(std::string_view digits) {
    std::size_t value = 0;
    for (const char c : digits) {
        value = value * 10 + std::size_t(c - '0');
        if (value > std::size_t(std::numeric_limits<int>::max())) {
            return false;
        }
    }
    return true;
}

// Whether qpdf reads the token without a warning: a name, a number within 64 bits, a keyword
// it knows, R after two numbers that fit an int.
bool knownToken(std::string_view token, const std::array<std::string_view, 2>& numbersBefore) {
    if (token.starts_with('/')) {
        return true;
    }
    if (token == "R") {
        return !numbersBefore[0].empty() && fitsInt(numbersBefore[0]) && fitsInt(numbersBefore[1]);
    }
    if (token == "true" || token == "false" || token == "null") {
        return true;
    }
    std::string_view number = token;
    if (number.starts_with('+') || number.starts_with('-')) {
        number.remove_prefix(1);
    }
    const std::size_t point = number.find('.');
    std::size_t digits = 0;
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (i == point) {
            continue;
        }
        if (number[i] < '0' || number[i] > '9') {
            return false;
        }
        ++digits;
    }
    // An integer beyond 64 bits stops qpdf's parse; a real that long is merely rare.
    return digits > 0 && digits <= 18;
}

// The dictionary that starts at `from`, after white space, as qpdf's tokenizer would read it:
// how far it reaches and the value of its own /Type (not one of a dictionary inside it). Strings,
// hex strings and comments are skipped, arrays and dictionaries nested. None for anything that
// is not plainly a dictionary of keys each with one value, or holds a byte qpdf could read
// otherwise (control bytes, bytes beyond ASCII outside strings, stray delimiters), or a second
// /Type. With `links`, also the values of its own /Parent, /First and /Next; then a second of
// one of those, or a key with a # escape (which could spell one), is not plain either.
struct PlainDictionary {
    std::size_t length = 0;
    std::string_view type; // as written; empty when there is none
};

// The link a key names, or null.
ObjectReader::Link* linkNamed(ObjectReader::EntryLinks& links, std::string_view key) {
    if (key == "/Parent") {
        return &links.parent;
    }
    if (key == "/First") {
        return &links.first;
    }
    if (key == "/Next") {
        return &links.next;
    }
    return nullptr;
}

// The object a reference "N G R" names, as qpdf's parser takes it; none for object 0, which
// qpdf reads as null.
std::optional<QPDFObjGen> referenceOf(std::string_view number, std::string_view generation) {
    int n = 0;
    int g = 0;
    for (const char c : number) {
        n = n * 10 + (c - '0');
    }
    for (const char c : generation) {
        g = g * 10 + (c - '0');
    }
    return n > 0 ? std::optional<QPDFObjGen>(QPDFObjGen(n, g)) : std::nullopt;
}

std::optional<PlainDictionary> plainDictionary(std::string_view data, std::size_t from,
                                               ObjectReader::EntryLinks* links = nullptr) {
    std::size_t at = from;
    skipSpace(data, at);
    if (data.substr(at, 2) != "<<") {
        return std::nullopt;
    }
    PlainDictionary plain;
    // The dictionaries and arrays open around the place read. A dictionary holds in turn a
    // name and a value, each name once (qpdf warns about a key given twice); a value may be a
    // reference, "N G R".
    enum class Expect { key, value, keyOrGeneration, reference };
    struct Open {
        bool dictionary = true;
        Expect expect = Expect::key;
        std::vector<std::string_view> keys;
    };
    // A key of its own in a dictionary of more keys than this is not worth looking for.
    constexpr std::size_t maxKeys = 64;
    std::vector<Open> opened;
    // The link whose value is being read, with the numbers of a reference so far.
    ObjectReader::Link* link = nullptr;
    std::string_view linkNumber;
    std::string_view linkGeneration;
    // One item of the innermost dictionary or array; false when it does not fit.
    const auto item = [&](std::string_view token) {
        Open& open = opened.back();
        if (!open.dictionary) {
            return true;
        }
        const bool own = opened.size() == 1; // of the dictionary itself
        switch (open.expect) {
        case Expect::reference:
            open.expect = Expect::key;
            if (token != "R") {
                return false;
            }
            if (own && link != nullptr) {
                const std::optional<QPDFObjGen> id = referenceOf(linkNumber, linkGeneration);
                if (!id) {
                    return false;
                }
                link->kind = ObjectReader::Link::Kind::reference;
                link->id = *id;
            }
            return true;
        case Expect::value:
            if (own && open.keys.back() == "/Type") {
                plain.type = token;
            }
            if (own && link != nullptr) {
                link->kind = ObjectReader::Link::Kind::other;
                linkNumber = token;
            }
            open.expect = isNumber(token) ? Expect::keyOrGeneration : Expect::key;
            return true;
        case Expect::keyOrGeneration:
            if (isNumber(token)) {
                linkGeneration = token;
                open.expect = Expect::reference;
                return true;
            }
            [[fallthrough]];
        case Expect::key:
            if (!token.starts_with('/') || open.keys.size() == maxKeys ||
                std::find(open.keys.begin(), open.keys.end(), token) != open.keys.end()) {
                return false;
            }
            open.keys.push_back(token);
            if (own) {
                link = nullptr;
                if (links != nullptr) {
                    if (token.find('#') != std::string_view::npos) {
                        return false;
                    }
                    link = linkNamed(*links, token);
                }
            }
            open.expect = Expect::value;
            return true;
        }
        return false;
    };
    // The unsigned integers just before, which an R makes a reference; empty where there are
    // fewer than two.
    std::array<std::string_view, 2> numbers;
    while (at < data.size()) {
        const char c = data[at];
        const std::size_t begin = at;
        if (isSpace(c)) {
            ++at;
        } else if (c == '%') {
            while (at < data.size() && data[at] != '\n' && data[at] != '\r') {
                ++at;
            }
        } else if (c == '(') {
            int depth = 0;
            for (; at < data.size(); ++at) {
                if (data[at] == '\\') {
                    ++at;
                } else if (data[at] == '(') {
                    ++depth;
                } else if (data[at] == ')' && --depth == 0) {
                    break;
                }
            }
            if (at >= data.size()) {
                return std::nullopt;
            }
            ++at;
            if (opened.empty() || !item(data.substr(begin, at - begin))) {
                return std::nullopt;
            }
        } else if ((c == '<' && data.substr(at, 2) == "<<") || c == '[') {
            const bool dictionary = c == '<';
            if (!opened.empty() && !item(dictionary ? "<<" : "[")) {
                return std::nullopt;
            }
            opened.push_back({dictionary, Expect::key, {}});
            at += dictionary ? 2 : 1;
        } else if (c == '<') {
            for (++at; at < data.size() && data[at] != '>'; ++at) {
                if (!std::isxdigit(static_cast<unsigned char>(data[at])) && !isSpace(data[at])) {
                    return std::nullopt;
                }
            }
            if (at >= data.size()) {
                return std::nullopt;
            }
            ++at;
            if (opened.empty() || !item(data.substr(begin, at - begin))) {
                return std::nullopt;
            }
        } else if ((c == '>' && data.substr(at, 2) == ">>") || c == ']') {
            const bool dictionary = c == '>';
            // A dictionary ends after a value, each key with one.
            if (opened.empty() || opened.back().dictionary != dictionary ||
                (dictionary && opened.back().expect != Expect::key &&
                 opened.back().expect != Expect::keyOrGeneration)) {
                return std::nullopt;
            }
            opened.pop_back();
            at += dictionary ? 2 : 1;
            if (opened.empty()) {
                plain.length = at - from;
                return plain;
            }
        } else if (c == '>' || c == ')' || c == '{' || c == '}' ||
                   static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return std::nullopt;
        } else {
            // A name or a regular token, up to the next space or delimiter; a control byte
            // (NUL is white space to qpdf) or one beyond ASCII in it is not plain.
            for (++at; at < data.size() && !isSpace(data[at]) && !isDelimiter(data[at]); ++at) {
                const auto byte = static_cast<unsigned char>(data[at]);
                if (byte < 0x21 || byte >= 0x7F) {
                    return std::nullopt;
                }
            }
            const std::string_view token = data.substr(begin, at - begin);
            if (opened.empty() || !knownToken(token, numbers) || !item(token)) {
                return std::nullopt;
            }
            if (isNumber(token) && !numbers[1].empty()) {
                numbers = {numbers[1], token};
            } else if (isNumber(token)) {
                numbers[1] = token;
            } else {
                numbers = {};
            }
            continue;
        }
        if (!isSpace(c) && c != '%') {
            numbers = {};
        }
    }
    return std::nullopt;
}

// Whether qpdf reads every object of the stream, or gives up on the rest of them: it resolves
// a stream's objects in one go and stops at the first whose parse throws, which an integer
// beyond 64 bits does (anything else it repairs with a warning, which the reader sees on the
// object itself). A run of more than 18 digits anywhere, even inside a string, refuses the
// stream.
bool noLongNumbers(std::string_view data) {
    constexpr std::size_t maxDigits = 18;
    const auto isDigit = [&](std::size_t at) { return data[at] >= '0' && data[at] <= '9'; };
    // A longer run covers one of every maxDigits + 1 places: only the runs through those are
    // measured.
    for (std::size_t at = maxDigits; at < data.size(); at += maxDigits + 1) {
        if (!isDigit(at)) {
            continue;
        }
        std::size_t begin = at;
        while (begin > 0 && isDigit(begin - 1)) {
            --begin;
        }
        std::size_t end = at + 1;
        while (end < data.size() && isDigit(end)) {
            ++end;
        }
        if (end - begin > maxDigits) {
            return false;
        }
    }
    return true;
}

// The unsigned integer at `at`, after white space, as qpdf's tokenizer reads it: digits up to
// a space or a delimiter ("0obj" is one word to qpdf). `at` moves past it.
std::optional<std::size_t> numberAt(std::string_view data, std::size_t& at) {
    skipSpace(data, at);
    const std::size_t start = at;
    std::size_t value = 0;
    while (at < data.size() && at - start < 15 &&
           std::isdigit(static_cast<unsigned char>(data[at]))) {
        value = value * 10 + std::size_t(data[at++] - '0');
    }
    const bool ends = at == data.size() || isSpace(data[at]) || isDelimiter(data[at]);
    return at > start && ends ? std::optional<std::size_t>(value) : std::nullopt;
}

// The number and generation of "N G obj" at `at`, after white space, as qpdf expects to find
// it where an object starts. `at` moves past it.
std::optional<std::pair<std::size_t, std::size_t>> objectHeaderAt(std::string_view data,
                                                                  std::size_t& at) {
    const std::optional<std::size_t> number = numberAt(data, at);
    const std::optional<std::size_t> generation =
        number ? numberAt(data, at) : std::optional<std::size_t>();
    if (!generation) {
        return std::nullopt;
    }
    skipSpace(data, at);
    if (!keywordAt(data, at, "obj")) {
        return std::nullopt;
    }
    at += 3;
    return std::make_pair(*number, *generation);
}

// Where the dictionary that starts at `from` ends, if it is one qpdf takes for a page as it
// stands: its own /Type is /Page and its bytes hold neither "Kids" nor a # escape that could
// spell a key.
std::optional<std::size_t> plainPageEnd(std::string_view data, std::size_t from) {
    const std::optional<PlainDictionary> plain = plainDictionary(data, from);
    if (!plain || plain->type != "/Page") {
        return std::nullopt;
    }
    const std::string_view bytes = data.substr(from, plain->length);
    if (bytes.find("Kids") != std::string_view::npos || bytes.find('#') != std::string_view::npos) {
        return std::nullopt;
    }
    return from + plain->length;
}

} // namespace

ObjectReader::ObjectReader(QPDF& pdf, std::string_view file)
    : _pdf(pdf), _file(file), _xref(pdf.getXRefTable()) {
    _findSectionObjects();
}

void ObjectReader::_findSectionObjects() {
    // qpdf keeps a cross-reference stream it read under the number its "N G obj" gives,
    // whatever the table says of that number. The sections are followed from the last
    // startxref, as qpdf follows them; whatever cannot be followed for certain leaves every
    // object to qpdf.
    if (!_file.starts_with("%PDF-")) {
        return;
    }
    const std::size_t mark = _file.rfind("startxref");
    if (mark == std::string_view::npos || _file.size() - mark > 1054) {
        return;
    }
    std::size_t at = mark + 9;
    const std::optional<std::size_t> last = numberAt(_file, at);
    if (!last) {
        return;
    }
    std::vector<std::size_t> pending{*last};
    std::set<std::size_t> seen;
    while (!pending.empty()) {
        const std::size_t section = pending.back();
        pending.pop_back();
        if (!seen.insert(section).second) {
            continue;
        }
        if (seen.size() > 1000 || section >= _file.size()) {
            return;
        }
        std::size_t dictionary = 0;
        if (_file.substr(section).starts_with("xref")) {
            const std::size_t trailer = _file.find("trailer", section);
            if (trailer == std::string_view::npos) {
                return;
            }
            dictionary = trailer + 7;
        } else {
            dictionary = section;
            const auto header = objectHeaderAt(_file, dictionary);
            if (!header) {
                return;
            }
            _sectionObjects.insert(int(header->first));
        }
        const std::optional<PlainDictionary> plain = plainDictionary(_file, dictionary);
        if (!plain) {
            return;
        }
        // Escapes and comments could hide a key from a plain look.
        const std::string_view keys = _file.substr(dictionary, plain->length);
        if (keys.find_first_of("#%") != std::string_view::npos) {
            return;
        }
        for (const std::string_view key :
             {std::string_view("/Prev"), std::string_view("/XRefStm")}) {
            for (std::size_t found = keys.find(key); found != std::string_view::npos;
                 found = keys.find(key, found + 1)) {
                std::size_t value = dictionary + found + key.size();
                if (value < _file.size() &&
                    (isSpace(_file[value]) || _file[value] == '+' ||
                     std::isdigit(static_cast<unsigned char>(_file[value])))) {
                    if (const std::optional<std::size_t> offset = numberAt(_file, value)) {
                        pending.push_back(*offset);
                    }
                }
            }
        }
    }
    _sectionsKnown = true;
}

bool ObjectReader::_heldByQpdf(QPDFObjGen id) const {
    return !_sectionsKnown || _sectionObjects.contains(id.getObj());
}

std::optional<std::pair<ObjectReader::Packed*, qpdf_offset_t>>
ObjectReader::_packed(QPDFObjGen id) {
    const auto entry = _xref.find(id);
    if (entry == _xref.end() || entry->second.getType() != 2) {
        return std::nullopt;
    }
    Packed& packed = stream(entry->second.getObjStreamNumber());
    // Found by its number in the stream's header, as qpdf finds it, whatever place the
    // cross-reference table gives.
    const auto offset = packed.offsets.find(id.getObj());
    if (offset == packed.offsets.end()) {
        throw std::runtime_error("object not in its object stream");
    }
    return std::make_pair(&packed, offset->second);
}

bool ObjectReader::isPlainPage(QPDFObjGen id) {
    if (_heldByQpdf(id)) {
        return false;
    }
    const auto entry = _xref.find(id);
    if (entry != _xref.end() && entry->second.getType() == 1) {
        return _isUnpackedPlainPage(id, entry->second.getOffset());
    }
    std::optional<std::pair<Packed*, qpdf_offset_t>> packed;
    try {
        packed = _packed(id);
    } catch (const std::exception&) {
        return false;
    }
    if (!packed) {
        return false;
    }
    Packed& stream = *packed->first;
    if (!_readWhole(stream)) {
        return false;
    }
    const std::string_view data(reinterpret_cast<const char*>(stream.data->getBuffer()),
                                stream.data->getSize());
    return plainPageEnd(data, std::size_t(packed->second)).has_value();
}

bool ObjectReader::_isUnpackedPlainPage(QPDFObjGen id, qpdf_offset_t offset) const {
    const std::optional<std::size_t> at = _unpackedDictionary(id, offset);
    const std::optional<std::size_t> end = at ? plainPageEnd(_file, *at) : std::nullopt;
    return end && _endsUnpacked(*end);
}

std::optional<std::size_t> ObjectReader::_unpackedDictionary(QPDFObjGen id,
                                                             qpdf_offset_t offset) const {
    // qpdf counts offsets from the file's header: from its first byte only when it starts there.
    if (!_file.starts_with("%PDF-") || offset < 0 || std::size_t(offset) >= _file.size()) {
        return std::nullopt;
    }
    // "N G obj" with the object's own numbers is what qpdf expects there; anything else it
    // repairs.
    std::size_t at = std::size_t(offset);
    const auto header = objectHeaderAt(_file, at);
    if (!header || header->first != std::size_t(id.getObj()) ||
        header->second != std::size_t(id.getGen())) {
        return std::nullopt;
    }
    return at;
}

bool ObjectReader::_endsUnpacked(std::size_t end) const {
    // qpdf warns when "endobj" does not follow, and reads a stream where "stream" does.
    skipSpace(_file, end);
    return keywordAt(_file, end, "endobj");
}

std::optional<ObjectReader::EntryLinks> ObjectReader::links(QPDFObjGen id) {
    if (_heldByQpdf(id)) {
        return std::nullopt;
    }
    const auto entry = _xref.find(id);
    if (entry == _xref.end()) {
        return std::nullopt;
    }
    EntryLinks links;
    if (entry->second.getType() == 1) {
        const std::optional<std::size_t> at = _unpackedDictionary(id, entry->second.getOffset());
        const std::optional<PlainDictionary> plain =
            at ? plainDictionary(_file, *at, &links) : std::nullopt;
        if (!plain || !_endsUnpacked(*at + plain->length)) {
            return std::nullopt;
        }
        return links;
    }
    std::optional<std::pair<Packed*, qpdf_offset_t>> packed;
    try {
        packed = _packed(id);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!packed || !_readWhole(*packed->first)) {
        return std::nullopt;
    }
    const Packed& stream = *packed->first;
    const std::string_view data(reinterpret_cast<const char*>(stream.data->getBuffer()),
                                stream.data->getSize());
    if (!plainDictionary(data, std::size_t(packed->second), &links)) {
        return std::nullopt;
    }
    return links;
}

bool ObjectReader::_readWhole(Packed& packed) {
    if (!packed.whole) {
        const std::string_view data(reinterpret_cast<const char*>(packed.data->getBuffer()),
                                    packed.data->getSize());
        packed.whole = noLongNumbers(data.substr(packed.first));
    }
    return *packed.whole;
}

QPDFObjectHandle ObjectReader::get(QPDFObjGen id) {
    if (_heldByQpdf(id)) {
        return _pdf.getObject(id);
    }
    const std::optional<std::pair<Packed*, qpdf_offset_t>> found = _packed(id);
    if (!found) {
        return _pdf.getObject(id);
    }
    Packed& packed = *found->first;
    if (!_readWhole(packed)) {
        throw std::runtime_error("object stream that qpdf may read only in part");
    }
    packed.input->seek(found->second, SEEK_SET);
    DocumentTokenizer tokenizer;
    bool empty = false;
    const std::size_t warnings = _pdf.numWarnings();
    QPDFObjectHandle object;
    try {
        object = QPDFObjectHandle::parse(packed.input, "object read alone", tokenizer, empty,
                                         nullptr, &_pdf);
    } catch (const std::exception&) {
        _warningsCaused += int(_pdf.numWarnings() - warnings);
        throw;
    }
    // qpdf would repair it, and say so: that is left to qpdf. An object that is only a
    // reference qpdf reads otherwise (as null when it is itself), so it is left to qpdf too.
    if (empty || _pdf.numWarnings() != warnings || object.isIndirect()) {
        _warningsCaused += int(_pdf.numWarnings() - warnings);
        throw std::runtime_error("object parsed only with repairs");
    }
    return object;
}

ObjectReader::Packed& ObjectReader::stream(int number) {
    if (const auto found = _streams.find(number); found != _streams.end()) {
        return found->second;
    }
    QPDFObjectHandle object = _pdf.getObject(number, 0);
    if (!object.isStream()) {
        throw std::runtime_error("not an object stream");
    }
    QPDFObjectHandle dict = object.getDict();
    QPDFObjectHandle count = dict.getKey("/N");
    QPDFObjectHandle first = dict.getKey("/First");
    if (!dict.getKey("/Type").isNameAndEquals("/ObjStm") || !count.isInteger() ||
        !first.isInteger() || count.getIntValue() < 0 || first.getIntValue() < 0) {
        throw std::runtime_error("object stream without its type, /N or /First");
    }
    Packed packed;
    // A stream that decodes only with warnings (damaged compressed data) is qpdf's to repair.
    const std::size_t warnings = _pdf.numWarnings();
    packed.data = object.getStreamData(qpdf_dl_specialized);
    if (_pdf.numWarnings() != warnings) {
        _warningsCaused += int(_pdf.numWarnings() - warnings);
        throw std::runtime_error("object stream that decodes only with repairs");
    }
    packed.input = std::make_shared<BufferInputSource>("object stream " + std::to_string(number),
                                                       packed.data.get());
    // The header: pairs of object number and offset after /First. Read as plain decimal
    // numbers, which qpdf's tokenizer reads as the same integers; anything else (signs, a
    // number qpdf could not go to, a stream that holds itself, an object listed twice) leaves
    // the stream whole to qpdf, which repairs and says so.
    const auto data = std::string_view(reinterpret_cast<const char*>(packed.data->getBuffer()),
                                       packed.data->getSize());
    const auto header = std::size_t(first.getIntValue());
    packed.first = header;
    std::size_t at = 0;
    const auto integer = [&] {
        const std::optional<std::size_t> value = numberAt(data, at);
        if (!value || at > header) {
            throw std::runtime_error("bad object stream header");
        }
        return static_cast<long long>(*value);
    };
    if (header > data.size()) {
        throw std::runtime_error("object stream shorter than its /First");
    }
    const auto size = qpdf_offset_t(data.size());
    for (long long i = 0; i < count.getIntValue(); ++i) {
        const long long objectNumber = integer();
        const long long offset = integer() + first.getIntValue();
        if (objectNumber < 1 || objectNumber > INT32_MAX || objectNumber == number ||
            offset > size || !packed.offsets.emplace(int(objectNumber), offset).second) {
            throw std::runtime_error("bad object stream header");
        }
    }
    return _streams.emplace(number, std::move(packed)).first->second;
}

} // namespace quirewell
