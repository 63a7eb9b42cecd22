/*
 * Decides whether an update manifest may be used, before its paths, sizes and digests reach the
 * disk or the network. validateManifest hands the object to checkManifest, which tests the header
 * fields, then each file entry, and stops at the first failure. Paths go through safeRelativePath,
 * which splits them at slashes and has safePiece judge every piece. The outcome is a plain yes or
 * no, with one general message for whatever went wrong.
 */
#include "model/settings/JsonChecks.h"
#include "platform/PlatformInfo.h"
#include "services/StartupUpdater.h"
#include "services/update/UpdateFiles.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace tesk {

namespace {

// 1 GiB for one file and 4 GiB for the sum. Even 10000 files of 1 GiB stay far below the qint64
// limit, so the sum can be checked once after the loop.
constexpr qint64 kMaxFileSize = qint64(1) << 30;
constexpr qint64 kMaxTotalSize = qint64(1) << 32;
constexpr qsizetype kMaxFiles = 10000;

bool reservedDeviceName(const QString& piece)
{
    // Windows reserves these names with any extension, so only the text before the first dot
    // counts: "NUL.tar.gz" gives "nul".
    const QString stem = piece.section(QLatin1Char('.'), 0, 0).toLower();
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul")};
        for (int i = 1; i <= 9; ++i) {
            set.insert(QStringLiteral("com%1").arg(i));
            set.insert(QStringLiteral("lpt%1").arg(i));
        }
        return set;
    }();
    return names.contains(stem);
}

bool safePiece(const QString& piece)
{
    if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
        return false;
    // Windows drops trailing dots and spaces, so "a.txt." would land on "a.txt" although the
    // duplicate check sees two names.
    if (piece.endsWith(QLatin1Char('.')) || piece.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : piece) {
        if (c.unicode() < 0x20 || QStringLiteral(":<>\"|?*").contains(c))
            return false;
    }
    return !reservedDeviceName(piece);
}

// stagingFolder puts this text into a folder name, so it may hold digits and dots only. "1.0.10"
// passes; "1.2", "01.2.3" and "1.2.3-beta" fail.
bool validVersionText(const QString& version)
{
    // Anchored at the very end: a plain "$" would also let a trailing line feed through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)\\.(0|[1-9][0-9]*)")));
    return pattern.match(version).hasMatch();
}

qint64 integralOrZero(const QJsonValue& value)
{
    const double number = value.toDouble(0);
    // Strings, fractions and numbers beyond the exact range of a double become 0, which the
    // caller's comparison with 1 rejects.
    if (!value.isDouble() || !settings::wholeNumber(number) || std::abs(number) > 9007199254740991.0)
        return 0;
    return qint64(number);
}

bool checkManifest(const QJsonObject& manifest)
{
    if (integralOrZero(manifest.value(QLatin1String("schema"))) != 1)
        return false;
    if (!validVersionText(manifest.value(QLatin1String("version")).toString()))
        return false;
    if (manifest.value(QLatin1String("platform")) != QJsonValue(platform::releasePlatformName()))
        return false;
    if (manifest.value(QLatin1String("arch")) != QJsonValue(update::arch()))
        return false;
    const QString channel = manifest.value(QLatin1String("channel")).toString();
    if (channel != QLatin1String("stable") && channel != QLatin1String("beta"))
        return false;
    const QString entrypoint = manifest.value(QLatin1String("entrypoint")).toString();
    if (!StartupUpdater::safeRelativePath(entrypoint))
        return false;
    const QJsonValue filesValue = manifest.value(QLatin1String("files"));
    if (!filesValue.isArray())
        return false;
    const QJsonArray files = filesValue.toArray();
    if (files.isEmpty() || files.size() > kMaxFiles)
        return false;

    static const QRegularExpression digest(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    QSet<QString> seen;
    qint64 total = 0;
    bool entrypointListed = false;
    for (const QJsonValue& value : files) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value(QLatin1String("path")).toString();
        if (!StartupUpdater::safeRelativePath(path))
            return false;
        // File systems that ignore case would store "Lib/A" and "lib/a" as one file, the second
        // replacing the first.
        const QString folded = path.toCaseFolded();
        if (seen.contains(folded))
            return false;
        const QJsonValue sizeValue = entry.value(QLatin1String("size"));
        // A missing or non-numeric size becomes -1 and fails the range test; a size of 0 is
        // accepted.
        const double size = sizeValue.isDouble() ? sizeValue.toDouble() : -1;
        if (size < 0 || size > double(kMaxFileSize) || !settings::wholeNumber(size))
            return false;
        if (!digest.match(entry.value(QLatin1String("sha256")).toString()).hasMatch())
            return false;
        if (entry.value(QLatin1String("url")).toString().isEmpty())
            return false;
        seen.insert(folded);
        total += qint64(size);
        // Compared with exact case, unlike the duplicate check: "bin/app" does not satisfy the
        // entrypoint "bin/App".
        entrypointListed = entrypointListed || path == entrypoint;
    }
    return total <= kMaxTotalSize && entrypointListed;
}

} // namespace

bool StartupUpdater::safeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.size() > 600)
        return false;
    if (path.contains(QLatin1Char('\\')))
        return false;
    if (path.startsWith(QLatin1Char('/')) || (path.size() > 1 && path[1] == QLatin1Char(':')))
        return false;
    // The worker keeps its own files, _tesk_release.json and _tesk_complete, at the top of the
    // staging folder.
    if (path.startsWith(QLatin1String("_tesk_")))
        return false;
    // Keeping empty parts makes "a//b" and "a/" yield an empty piece, which safePiece refuses.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    for (const QString& piece : pieces)
        if (!safePiece(piece))
            return false;
    return true;
}

bool StartupUpdater::validateManifest(const QJsonObject& manifest, QString* error)
{
    const bool valid = checkManifest(manifest);
    if (!valid && error)
        *error = QStringLiteral("无效的更新清单");
    return valid;
}

} // namespace tesk
