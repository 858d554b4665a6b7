#pragma once

#include <QString>

namespace quirewell {

enum class PathStyle { windows, posix };

// Lexical path rules: nothing here touches the file system.
class PathRules {
public:
    // The style of the platform this program was built for.
    static constexpr PathStyle nativeStyle() {
#ifdef Q_OS_WIN
        return PathStyle::windows;
#else
        return PathStyle::posix;
#endif
    }

    // The style the stores use: the native one, unless a test chose the other.
    static PathStyle activeStyle();
    static void setActiveStyle(PathStyle style);

    // Separators unified (backslashes on Windows, where either slash counts), repeated
    // separators collapsed, "." dropped, ".." removing the segment before it, no trailing
    // separator. An empty relative result is ".".
    static QString normalize(const QString& path, PathStyle style = activeStyle());

    // Whether two paths name the same document: relative paths are taken from the current
    // directory, then compared normalised; Windows ignores case, POSIX does not.
    static bool equal(const QString& a, const QString& b, PathStyle style = activeStyle());

    // The last segment as written (case kept), ignoring trailing separators.
    static QString baseName(const QString& path, PathStyle style = activeStyle());

    // Everything before the last segment, without trailing separators but keeping a root;
    // "." when the path has no directory part.
    static QString dirName(const QString& path, PathStyle style = activeStyle());

    // The key that identifies a document's draft: the normalised path, lower-cased on Windows.
    static QString pathKey(const QString& path, PathStyle style = activeStyle());
    // FNV-1a (32 bits) over the UTF-16 code units of the key, as 8 lower-case hex digits.
    static QString pathHash(const QString& path, PathStyle style = activeStyle());
    static QString keyHash(const QString& key);
    // "draft-<hash>-<base name with runs of other characters than A-Za-z0-9._- as _>.json"
    static QString draftFileName(const QString& path, PathStyle style = activeStyle());
};

} // namespace quirewell
