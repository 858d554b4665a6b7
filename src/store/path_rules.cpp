/*
 * Compares paths and derives draft file names from their text, under Windows or POSIX rules.
 * normalize is the centre: it splits off the root that rootLength finds and resolves the segments
 * after it, and both equal and pathKey build on its result. The key is then hashed, and
 * draftFileName joins the hash to the cleaned base name. The active style is the only state shared
 * between calls, and the default arguments read it anew at each call.
 */
#include "store/path_rules.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <atomic>

namespace quirewell {

namespace {

bool isSeparator(QChar c, PathStyle style) {
    return c == u'/' || (style == PathStyle::windows && c == u'\\');
}

QChar separator(PathStyle style) {
    return style == PathStyle::windows ? u'\\' : u'/';
}

// The length of the root at the start of the path: "/" on POSIX; "C:\", "C:", "\" or
// "\\server\share\" on Windows. 0 for a relative path.
qsizetype rootLength(const QString& path, PathStyle style) {
    if (style == PathStyle::posix) {
        return path.startsWith(u'/') ? 1 : 0;
    }
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) {
        return path.size() >= 3 && isSeparator(path[2], style) ? 3 : 2;
    }
    if (path.size() >= 2 && isSeparator(path[0], style) && isSeparator(path[1], style)) {
        // A UNC root: \\server\share\ (the share may be missing while typing).
        qsizetype i = 2;
        // Skips the server and then the share, each with one separator after it: \\server\share\a
        // gives 15, while \\server alone stops at 8.
        for (int part = 0; part < 2 && i < path.size(); ++part) {
            while (i < path.size() && !isSeparator(path[i], style)) {
                ++i;
            }
            if (i < path.size()) {
                ++i;
            }
        }
        return i;
    }
    return !path.isEmpty() && isSeparator(path[0], style) ? 1 : 0;
}

// Where the last segment starts and ends, trailing separators left out.
std::pair<qsizetype, qsizetype> lastSegment(const QString& path, PathStyle style) {
    qsizetype end = path.size();
    while (end > 0 && isSeparator(path[end - 1], style)) {
        --end;
    }
    qsizetype start = end;
    while (start > 0 && !isSeparator(path[start - 1], style)) {
        --start;
    }
    return {start, end};
}

bool isAbsolute(const QString& path, PathStyle style) {
    if (style == PathStyle::posix) {
        return path.startsWith(u'/');
    }
    const qsizetype root = rootLength(path, style);
    // "C:" alone is relative to the drive's current directory; "\x" to the current drive.
    return root > 2 || (root == 2 && path.size() >= 2 && isSeparator(path[0], style));
}

// Relaxed order is enough for this value, as it stands alone and announces no other data.
std::atomic<PathStyle> active{PathRules::nativeStyle()};

} // namespace

PathStyle PathRules::activeStyle() {
    return active.load(std::memory_order_relaxed);
}

void PathRules::setActiveStyle(PathStyle style) {
    active.store(style, std::memory_order_relaxed);
}

QString PathRules::normalize(const QString& path, PathStyle style) {
    const qsizetype rootSize = rootLength(path, style);
    QString root = path.left(rootSize);
    if (style == PathStyle::windows) {
        root.replace(u'/', u'\\');
    }
    QStringList segments;
    qsizetype start = rootSize;
    // Runs one step past the last character, so that the final segment is closed without a
    // separator after it.
    for (qsizetype i = rootSize; i <= path.size(); ++i) {
        if (i < path.size() && !isSeparator(path[i], style)) {
            continue;
        }
        const QString segment = path.mid(start, i - start);
        start = i + 1;
        if (segment.isEmpty() || segment == u".") {
            continue;
        }
        if (segment == u"..") {
            // A kept .. must not be removed by the next one, or ../.. would collapse to nothing.
            // With a root, a surplus .. is dropped: a/../../b becomes ../b, but /a/../../b becomes
            // /b.
            if (!segments.isEmpty() && segments.last() != u"..") {
                segments.removeLast();
            } else if (root.isEmpty()) {
                segments.append(segment); // a relative path may climb above its start
            }
            continue;
        }
        segments.append(segment);
    }
    // Every root either ends with a separator, is a drive ("C:foo" is relative to it), or is a
    // UNC share with nothing after it.
    const QString rest = segments.join(separator(style));
    if (root.isEmpty() && rest.isEmpty()) {
        return QStringLiteral(".");
    }
    return root + rest;
}

bool PathRules::equal(const QString& a, const QString& b, PathStyle style) {
    auto absolute = [style](const QString& path) {
        if (isAbsolute(path, style)) {
            return normalize(path, style);
        }
        // currentPath uses forward slashes on Windows too, and normalize turns them round. An
        // empty path comes out as the current directory itself.
        return normalize(QDir::currentPath() + separator(style) + path, style);
    };
    const Qt::CaseSensitivity cs =
        style == PathStyle::windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return absolute(a).compare(absolute(b), cs) == 0;
}

QString PathRules::baseName(const QString& path, PathStyle style) {
    const auto [start, end] = lastSegment(path, style);
    return path.mid(start, end - start);
}

QString PathRules::dirName(const QString& path, PathStyle style) {
    const qsizetype start = lastSegment(path, style).first;
    if (start == 0) {
        return QStringLiteral(".");
    }
    const qsizetype root = rootLength(path, style);
    qsizetype end = start;
    while (end > root && isSeparator(path[end - 1], style)) {
        --end;
    }
    // The root can reach past the start of the last segment: in \\server\share the segment starts
    // at 9 but the root is 14 long, so the larger value keeps the share whole.
    return path.left(std::max(end, root));
}

QString PathRules::pathKey(const QString& path, PathStyle style) {
    const QString normalized = normalize(path, style);
    return style == PathStyle::windows ? normalized.toLower() : normalized;
}

QString PathRules::pathHash(const QString& path, PathStyle style) {
    return keyHash(pathKey(path, style));
}

QString PathRules::keyHash(const QString& key) {
    // The multiplication relies on unsigned wrapping at 32 bits. The key "a" gives e40c292c, and
    // an empty key gives the start value, 811c9dc5. Draft file names carry this hash, so other
    // constants would give the same document another name.
    std::uint32_t hash = 0x811C9DC5u;
    for (const QChar unit : key) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

// The hash tells apart documents of one base name in different folders. The base name keeps its
// case: /x/My Report.pdf gives a name ending in -My_Report.pdf.json.
QString PathRules::draftFileName(const QString& path, PathStyle style) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString base = baseName(path, style);
    base.replace(others, QStringLiteral("_"));
    return QStringLiteral("draft-") + pathHash(path, style) + u'-' + base + QStringLiteral(".json");
}

} // namespace quirewell
