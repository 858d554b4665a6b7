#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <list>
#include <unordered_map>

namespace quirewell {

// Rendered page images, least recently used out first once they take more than the limit. A page
// keeps its image until a new one replaces it, so the viewer can show an old rendering scaled
// while the one for a new size is made.
class PageImageCache {
public:
    struct Entry {
        QImage image;
        QSize size;         // what it was rendered for; a null image marks a failed rendering
        bool fresh = false; // rendered for the current size and not painted yet
        std::list<int>::iterator use;
    };

    explicit PageImageCache(qint64 limitBytes) : _limit(limitBytes) {}

    static qint64 bytesOf(QSize size) { return qint64(size.width()) * size.height() * 4; }

    qint64 bytes() const { return _bytes; }
    qint64 limit() const { return _limit; }
    std::size_t size() const { return _entries.size(); }

    Entry* find(int page) {
        const auto it = _entries.find(page);
        return it == _entries.end() ? nullptr : &it->second;
    }

    const Entry* find(int page) const {
        const auto it = _entries.find(page);
        return it == _entries.end() ? nullptr : &it->second;
    }

    void touch(int page) {
        if (Entry* entry = find(page)) {
            _uses.splice(_uses.end(), _uses, entry->use);
        }
    }

    // Stores the page's image in place of any earlier one, then drops the least recently used
    // images until the rest fit: first those `keep` does not ask for, then any but this one.
    void insert(int page, QImage image, QSize size, bool fresh,
                const std::function<bool(int)>& keep) {
        remove(page);
        _uses.push_back(page);
        _bytes += bytesOf(image.size());
        _entries.emplace(page, Entry{std::move(image), size, fresh, std::prev(_uses.end())});
        for (const bool spareKept : {true, false}) {
            for (auto it = _uses.begin(); _bytes > _limit && it != _uses.end();) {
                const int other = *it++;
                if (other != page && !(spareKept && keep && keep(other))) {
                    remove(other);
                }
            }
        }
        if (_bytes > _limit) {
            remove(page);
        }
    }

    void remove(int page) {
        const auto it = _entries.find(page);
        if (it == _entries.end()) {
            return;
        }
        _bytes -= bytesOf(it->second.image.size());
        _uses.erase(it->second.use);
        _entries.erase(it);
    }

    void clear() {
        _entries.clear();
        _uses.clear();
        _bytes = 0;
    }

private:
    qint64 _limit;
    qint64 _bytes = 0;
    std::unordered_map<int, Entry> _entries;
    std::list<int> _uses; // least recently used first
};

} // namespace quirewell
