#include "pdf/object_reader.h"

#include <qpdf/Buffer.hh>

#include <cctype>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace quirewell {

ObjectReader::ObjectReader(QPDF& pdf) : _pdf(pdf), _xref(pdf.getXRefTable()) {
}

QPDFObjectHandle ObjectReader::get(QPDFObjGen id) {
    const auto entry = _xref.find(id);
    if (entry == _xref.end() || entry->second.getType() != 2) {
        return _pdf.getObject(id);
    }
    const Packed& packed = stream(entry->second.getObjStreamNumber());
    const auto index = std::size_t(entry->second.getObjStreamIndex());
    if (index >= packed.objects.size() || packed.objects[index].first != id.getObj()) {
        throw std::runtime_error("object not where the cross-reference table puts it");
    }
    const std::size_t begin = packed.first + packed.objects[index].second;
    const std::size_t end = index + 1 < packed.objects.size()
                                ? packed.first + packed.objects[index + 1].second
                                : packed.data.size();
    if (begin > end || end > packed.data.size()) {
        throw std::runtime_error("object stream offsets out of order");
    }
    return QPDFObjectHandle::parse(&_pdf, packed.data.substr(begin, end - begin),
                                   "object read alone");
}

const ObjectReader::Packed& ObjectReader::stream(int number) {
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
    if (!count.isInteger() || !first.isInteger() || count.getIntValue() < 0 ||
        first.getIntValue() < 0) {
        throw std::runtime_error("object stream without /N or /First");
    }
    Packed packed;
    const std::shared_ptr<Buffer> data = object.getStreamData(qpdf_dl_generalized);
    packed.data.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    packed.first = std::size_t(first.getIntValue());
    if (packed.first > packed.data.size()) {
        throw std::runtime_error("object stream shorter than its /First");
    }
    // The header: pairs of object number and offset, as plain integers.
    std::size_t at = 0;
    const auto integer = [&]() -> long long {
        while (at < packed.first && std::isspace(static_cast<unsigned char>(packed.data[at]))) {
            ++at;
        }
        long long value = 0;
        const std::size_t start = at;
        while (at < packed.first && std::isdigit(static_cast<unsigned char>(packed.data[at])) &&
               value < (1LL << 40)) {
            value = value * 10 + (packed.data[at++] - '0');
        }
        if (at == start) {
            throw std::runtime_error("bad object stream header");
        }
        return value;
    };
    for (long long i = 0; i < count.getIntValue(); ++i) {
        const long long objectNumber = integer();
        const long long offset = integer();
        if (objectNumber > INT32_MAX ||
            (!packed.objects.empty() && std::size_t(offset) < packed.objects.back().second)) {
            throw std::runtime_error("bad object stream header");
        }
        packed.objects.emplace_back(int(objectNumber), std::size_t(offset));
    }
    return _streams.emplace(number, std::move(packed)).first->second;
}

} // namespace quirewell
