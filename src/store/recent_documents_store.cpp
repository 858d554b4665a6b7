#include "store/recent_documents_store.h"

#include "model/json_fields.h"
#include "model/run_in_background.h"
#include "store/iso_time.h"
#include "store/json_file.h"
#include "store/outline_draft_store.h"
#include "store/path_rules.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace quirewell {

namespace {

const char* const kSchema = "quirewell.recentDocuments";

QCoro::Task<std::optional<Json>> readFile(QString file) {
    return runInBackground([file = std::move(file)]() -> std::optional<Json> {
        if (!QFile::exists(file)) {
            return std::nullopt;
        }
        return JsonFile::read(file);
    });
}

QCoro::Task<> writeFile(QString file, std::string text) {
    return runInBackground(
        [file = std::move(file), text = std::move(text)] { JsonFile::write(file, text); });
}

std::vector<RecentDocument> withoutDocument(std::vector<RecentDocument> documents,
                                            const QString& path) {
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
    document.lastOpenedAt = time ? IsoTime::parse(*time) : IsoTime::epoch();
    return document;
}

UnknownListError::UnknownListError(const QString& file)
    : std::runtime_error(file.toStdString() +
                         " was written by another version of Quirewell, or is not a list of "
                         "recent documents; it is left as it is") {
}

QCoro::Task<std::vector<RecentDocument>> RecentDocumentsStore::load() {
    const QString path = file();
    const std::optional<Json> json = co_await readFile(path);
    std::vector<RecentDocument> documents;
    if (!json) {
        co_return documents;
    }
    // Only the one version this program writes is read, and so written over.
    const Json* schema = json->is_object() ? JsonFields(*json, {}).value("schema") : nullptr;
    const Json* version =
        json->is_object() ? JsonFields(*json, {}).value("schemaVersion") : nullptr;
    const Json* list = json->is_object() ? JsonFields(*json, {}).value("documents") : nullptr;
    if (schema == nullptr || *schema != kSchema || list == nullptr || !list->is_array() ||
        (version != nullptr && *version != 1)) {
        throw UnknownListError(path);
    }
    for (const Json& element : *list) {
        if (element.is_object()) {
            RecentDocument document = RecentDocument::fromJson(element);
            if (!document.path.isEmpty()) {
                documents.push_back(std::move(document));
            }
        }
    }
    std::stable_sort(documents.begin(), documents.end(),
                     [](const RecentDocument& a, const RecentDocument& b) {
                         return a.lastOpenedAt > b.lastOpenedAt;
                     });
    co_return documents;
}

QCoro::Task<std::vector<RecentDocument>> RecentDocumentsStore::record(QString path, int pageCount) {
    std::vector<RecentDocument> loaded = co_await load();
    std::vector<RecentDocument> documents{
        RecentDocument{path, pageCount, QDateTime::currentDateTime()}};
    for (auto& document : withoutDocument(std::move(loaded), path)) {
        documents.push_back(std::move(document));
    }
    if (documents.size() > std::size_t(maxEntries)) {
        documents.resize(std::size_t(maxEntries));
    }
    co_await _save(documents);
    co_return documents;
}

QCoro::Task<> RecentDocumentsStore::remove(QString path) {
    std::vector<RecentDocument> loaded = co_await load();
    co_await _save(withoutDocument(std::move(loaded), path));
}

QString RecentDocumentsStore::file() {
    return QDir(OutlineDraftStore::applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/recent-documents.json"));
}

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
