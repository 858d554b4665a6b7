/*
 * Keeps the list of recently opened documents in one JSON file, with the reading and writing
 * handed to background work. record and remove each load the whole list, change it in memory and
 * write it all back, so one such call should finish before the next starts. load decides what may
 * be replaced: a damaged file is first set aside and reported through the returned list, while a
 * list of an unknown kind raises an error that ends the call before anything is written.
 */
#include "store/recent_documents_store.h"

#include "model/json_fields.h"
#include "model/run_in_background.h"
#include "model/type_error.h"
#include "store/iso_time.h"
#include "store/json_file.h"
#include "store/outline_draft_store.h"
#include "store/path_rules.h"
#include "store/whole_file.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace quirewell {

namespace {

const char* const kSchema = "quirewell.recentDocuments";

// The list file as the worker found it: its JSON, or why it is not JSON.
struct ListFile {
    // With neither field set there was no file, and load returns an empty list.
    std::optional<Json> json;
    std::optional<QString> damage;
};

QCoro::Task<ListFile> readFile(QString file) {
    return runInBackground([file = std::move(file)] {
        ListFile read;
        if (!QFile::exists(file)) {
            return read;
        }
        // A file that cannot be opened throws; one that opens but is no JSON is damaged.
        const QByteArray bytes = WholeFile::read(file);
        // Only the parsing is guarded. A failed read leaves as an exception instead of becoming
        // damage, which would make load rename a file that may be intact.
        try {
            read.json = JsonFile::parse(bytes, file);
        } catch (const std::runtime_error& e) {
            read.damage = QString::fromUtf8(e.what());
        }
        return read;
    });
}

QCoro::Task<QString> setAsideFile(QString file) {
    return runInBackground([file = std::move(file)] {
        return WholeFile::setAside(file, QStringLiteral(".unreadable"));
    });
}

QCoro::Task<> writeFile(QString file, std::string text) {
    return runInBackground(
        [file = std::move(file), text = std::move(text)] { JsonFile::write(file, text); });
}

std::vector<RecentDocument> withoutDocument(std::vector<RecentDocument> documents,
                                            const QString& path) {
    // Removes every match, so duplicates of a document under different spellings of its path go
    // together.
    std::erase_if(documents, [&path](const RecentDocument& document) {
        return PathRules::equal(document.path, path);
    });
    return documents;
}

} // namespace

Json RecentDocument::toJson() const {
    Json json = Json::object();
    json["path"] = path.toStdString();
    json["pageCount"] = pageCount;
    json["lastOpenedAt"] = IsoTime::format(lastOpenedAt).toStdString();
    return json;
}

RecentDocument RecentDocument::fromJson(const Json& map) {
    const JsonFields fields(map, "a recent document's");
    RecentDocument document;
    document.path = fields.string("path").value_or(QString());
    document.pageCount = fields.integer("pageCount").value_or(0);
    const auto time = fields.string("lastOpenedAt");
    // An entry without a time gets the epoch, which sorts it behind those with later times. An
    // entry without a path gets an empty one, and load leaves it out.
    document.lastOpenedAt = time ? IsoTime::parse(*time) : IsoTime::epoch();
    return document;
}

UnknownListError::UnknownListError(const QString& file)
    : std::runtime_error(file.toStdString() +
                         " was written by another version of Quirewell, or is not a list of "
                         "recent documents; it is left as it is") {
}

QCoro::Task<RecentList> RecentDocumentsStore::load() {
    const QString path = file();
    const ListFile read = co_await readFile(path);
    RecentList list;
    // Collects both kinds of damage, text that is no JSON and values of wrong types, because
    // co_await is not allowed inside a catch block and the file has to be set aside after it.
    std::optional<QString> damage = read.damage;
    if (read.json) {
        // Only the one version this program writes is read, and so written over.
        const Json& json = *read.json;
        const Json* schema = json.is_object() ? JsonFields(json, {}).value("schema") : nullptr;
        const Json* version =
            json.is_object() ? JsonFields(json, {}).value("schemaVersion") : nullptr;
        const Json* entries = json.is_object() ? JsonFields(json, {}).value("documents") : nullptr;
        // A list without a version is accepted, but a version that is there must equal 1: version
        // 2 throws here, and the file keeps its name and content.
        if (schema == nullptr || *schema != kSchema || entries == nullptr || !entries->is_array() ||
            (version != nullptr && *version != 1)) {
            throw UnknownListError(path);
        }
        try {
            for (const Json& element : *entries) {
                if (element.is_object()) {
                    RecentDocument document = RecentDocument::fromJson(element);
                    if (!document.path.isEmpty()) {
                        list.documents.push_back(std::move(document));
                    }
                }
            }
        } catch (const TypeError& e) {
            // One wrong type gives up the whole list, including entries already read, so that the
            // file is set aside complete rather than rewritten with a part of it.
            list.documents.clear();
            damage = path + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    if (damage) {
        const QString place = co_await setAsideFile(path);
        // Both values go into a single arg call, so a %2 that happens to stand in the error text
        // or path is not taken for a placeholder.
        list.setAside = QStringLiteral("The list of recent documents could not be read (%1). It is "
                                       "kept as %2, and a new list is started")
                            .arg(*damage, place);
        co_return list;
    }
    // Newest first; entries with equal times keep their order in the file.
    std::stable_sort(list.documents.begin(), list.documents.end(),
                     [](const RecentDocument& a, const RecentDocument& b) {
                         return a.lastOpenedAt > b.lastOpenedAt;
                     });
    co_return list;
}

QCoro::Task<RecentList> RecentDocumentsStore::record(QString path, int pageCount) {
    RecentList loaded = co_await load();
    RecentList list{{RecentDocument{path, pageCount, QDateTime::currentDateTime()}},
                    std::move(loaded.setAside)};
    // The new entry already stands in front, so recording A in the list B, A, C gives A, B, C. The
    // cut below then takes entries from the end.
    for (auto& document : withoutDocument(std::move(loaded.documents), path)) {
        list.documents.push_back(std::move(document));
    }
    if (list.documents.size() > std::size_t(maxEntries)) {
        list.documents.resize(std::size_t(maxEntries));
    }
    co_await _save(list.documents);
    co_return list;
}

QCoro::Task<std::optional<QString>> RecentDocumentsStore::remove(QString path) {
    RecentList loaded = co_await load();
    // The list is written back even when no entry matched the path.
    co_await _save(withoutDocument(std::move(loaded.documents), path));
    co_return std::move(loaded.setAside);
}

QString RecentDocumentsStore::file() {
    return QDir(OutlineDraftStore::applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/recent-documents.json"));
}

// Not a coroutine: the JSON text is complete before the task is returned, so the caller's vector
// is not needed while the write runs. The schema and version set here are the ones load insists
// on, and must change together with its checks.
QCoro::Task<> RecentDocumentsStore::_save(const std::vector<RecentDocument>& documents) {
    Json list = Json::array();
    for (const auto& document : documents) {
        list.push_back(document.toJson());
    }
    Json json = Json::object();
    json["schema"] = kSchema;
    json["schemaVersion"] = 1;
    json["documents"] = std::move(list);
    return writeFile(file(), JsonFile::pretty(json));
}

} // namespace quirewell
