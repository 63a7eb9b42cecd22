/*
 * Decides which paths the agent may name, read or write, and carries out the reads and writes. A
 * path is first taken from the session folder if relative, then resolved to its canonical form,
 * and only that form is compared with the session folder or the attached files. Reading answers by
 * file suffix: media is described, images become data URLs, and the rest is decoded as text.
 * Writing is limited to the session folder and checks the path, the folders, the size and the
 * folder's total, in that order, before the file is written.
 */
#include "agent/SessionFiles.h"

#include "platform/AtomicFile.h"
#include "platform/LocalFiles.h"
#include "platform/PathIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace tesk::sessionfiles {

namespace {

const QString okKey = QStringLiteral("ok");
const QString pathKey = QStringLiteral("path");

Outcome failure(const char* code)
{
    return {QJsonObject{{okKey, false}, {QStringLiteral("error"), QLatin1String(code)}}, {}};
}

// What the session folder's files would hold after `target` is written with `bytes`: every
// regular file below it, links not followed, but the session's own file.
qint64 folderBytesWith(const QString& canonicalFolder, const QString& target, qint64 bytes)
{
    // Empty when the target does not exist yet, so it then matches no file. For an existing target
    // the old size is left out: replacing 10 bytes with 4 counts 4, not 14.
    const QString replaced = canonicalPath(target);
    const QString own = QDir(canonicalFolder).filePath(QStringLiteral("session.json"));
    qint64 total = bytes;
    QDirIterator files(canonicalFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        if (file.isSymLink() || file.filePath() == own || file.filePath() == replaced)
            continue;
        total += file.size();
    }
    return total;
}

enum class FileClass { Media, Image, Text };

// Expects the suffix in lower case; an unknown or missing one counts as text.
FileClass classOf(const QString& suffix)
{
    static const QStringList media = {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),
        QStringLiteral("avi"), QStringLiteral("webm"), QStringLiteral("mp3"), QStringLiteral("wav"),
        QStringLiteral("flac"), QStringLiteral("aac"), QStringLiteral("m4a"), QStringLiteral("ogg")};
    static const QStringList images
        = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")};
    if (media.contains(suffix))
        return FileClass::Media;
    if (images.contains(suffix))
        return FileClass::Image;
    return FileClass::Text;
}

bool atOrInside(const QString& canonical, const QString& canonicalFolder)
{
    return !canonicalFolder.isEmpty()
        && (platform::samePath(canonical, canonicalFolder) || insideFolder(canonical, canonicalFolder));
}

// Narrower than agentMayName(): the session folder itself is not admitted, only what lies below
// it. Attached paths are resolved anew on each call and must match exactly, so an attached folder
// does not admit the files in it.
bool admitted(const QString& canonical, const QString& sessionFolder, const QStringList& attachedFiles)
{
    if (canonical.isEmpty())
        return false;
    if (insideFolder(canonical, canonicalPath(sessionFolder)))
        return true;
    return std::any_of(attachedFiles.cbegin(), attachedFiles.cend(), [&](const QString& attached) {
        const QString form = canonicalPath(attached);
        return !form.isEmpty() && platform::samePath(form, canonical);
    });
}

// Only joins the path; ".." and links are still in it, so callers must take the canonical form
// before comparing.
QString resolved(const QString& path, const QString& sessionFolder)
{
    return QDir::isAbsolutePath(path) ? path : QDir(sessionFolder).filePath(path);
}

} // namespace

QString canonicalPath(const QString& path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool insideFolder(const QString& canonical, const QString& canonicalFolder)
{
    if (canonical.isEmpty() || canonicalFolder.isEmpty())
        return false;
    // The closing slash keeps a sibling out: with the folder "/s/a", the path "/s/ab/x" does not
    // start with "/s/a/". A root folder already ends in a slash and must not get a second one.
    const QString prefix
        = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonical.size() > prefix.size() && canonical.startsWith(prefix, platform::pathCaseSensitivity());
}

bool agentMayName(const QString& path, const QString& sessionFolder, const QStringList& attachedFiles)
{
    if (path.isEmpty() || sessionFolder.isEmpty())
        return false;
    // An existing target is judged by its own canonical form, a missing one by its parent's. That
    // parent must exist, as a missing one resolves to empty and is refused: "out.mp4" may be named
    // in the session folder, but "new/out.mp4" only once "new" is there.
    const QString target = resolved(path, sessionFolder);
    const QString canonical = canonicalPath(target);
    const QString session = canonicalPath(sessionFolder);
    // A file still to be made, such as an export, may be named in a folder of the session.
    if (canonical.isEmpty())
        return QFileInfo(target).fileName() != QLatin1String("..")
            && atOrInside(canonicalPath(QFileInfo(target).absolutePath()), session);
    return atOrInside(canonical, session) || admitted(canonical, sessionFolder, attachedFiles);
}

QString writablePath(const QString& path)
{
    QString rel = path;
    // Separators are unified before cleaning, and cleaning comes before the tests, so that they
    // see the final form: "a\..\b.txt" becomes "b.txt" and passes, "a/../../b.txt" becomes
    // "../b.txt" and is refused, and "./session.json" is recognized as the session's own file.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    rel = QDir::cleanPath(rel);
    if (rel.isEmpty() || QDir::isAbsolutePath(rel) || rel.startsWith(QLatin1Char('/')) || rel == QLatin1String("..")
        || rel.startsWith(QLatin1String("../")) || rel.contains(QLatin1Char(':'))
        || rel == QLatin1String("session.json"))
        return {};
    return rel;
}

Outcome read(const QJsonObject& arguments, const QString& sessionFolder, const QStringList& attachedFiles)
{
    const QString path = arguments.value(pathKey).toString();
    if (sessionFolder.isEmpty() || path.isEmpty())
        return failure("missing_session_or_path");
    const QString canonical = canonicalPath(resolved(path, sessionFolder));
    if (!admitted(canonical, sessionFolder, attachedFiles))
        return failure("file_not_attached");

    // From here on only the canonical path is used, so the kind follows the file a link leads to:
    // a link "a.txt" to "b.mp4" is media.
    const QFileInfo info(canonical);
    const FileClass kind = classOf(info.suffix().toLower());
    if (kind == FileClass::Media) {
        // Media is only named, never read: a regular file's size is all it needs.
        if (!platform::fileStatus(canonical).regularFile || info.size() > readCap)
            return failure("unreadable_or_over_16MB");
        return {QJsonObject{
                    {okKey, true},
                    {pathKey, canonical},
                    {QStringLiteral("kind"), QStringLiteral("media")},
                    {QStringLiteral("size"), info.size()},
                    {QStringLiteral("note"),
                        QStringLiteral("Import this referenced media with editor.dropFiles/importVideos. Use player "
                                       "snapshots or subtitle/audio analysis commands; do not interpret binary data "
                                       "as text.")},
                },
            {}};
    }
    // Pipes, devices and folders are never opened, and nothing past the cap is read.
    const platform::FileRead file = platform::readRegularFile(canonical, readCap);
    if (!file.ok())
        return failure("unreadable_or_over_16MB");
    if (kind == FileClass::Image) {
        // The media type is image/jpeg for both spellings; the other suffixes already are their
        // subtype.
        QString subtype = info.suffix().toLower();
        if (subtype == QLatin1String("jpg"))
            subtype = QStringLiteral("jpeg");
        const QString url = QLatin1String("data:image/") + subtype + QLatin1String(";base64,")
            + QString::fromLatin1(file.bytes.toBase64());
        return {QJsonObject{{okKey, true}, {QStringLiteral("imageUrl"), url}}, {}};
    }
    // The text cap counts bytes before decoding, not characters.
    return {QJsonObject{
                {okKey, true},
                {pathKey, canonical},
                {QStringLiteral("text"), QString::fromUtf8(file.bytes.left(textCap))},
            },
        {}};
}

Outcome write(const QJsonObject& arguments, const QString& sessionFolder)
{
    const QString path = arguments.value(pathKey).toString();
    if (sessionFolder.isEmpty() || path.isEmpty())
        return failure("missing_session_or_path");
    const QString rel = writablePath(path);
    if (rel.isEmpty())
        return failure("path_must_be_inside_session");
    const QString session = canonicalPath(sessionFolder);
    const QString target = QDir(sessionFolder).filePath(rel);
    const QString folder = QFileInfo(target).absolutePath();

    // The nearest folder that exists must already lie in the session folder, so that creating
    // the missing levels cannot follow a link out of it.
    QString existing = folder;
    // For "a/b/c.txt" with only "a" present, the walk starts at "a/b" and stops at "a". At the
    // file system's root a folder is its own parent, which ends the loop when nothing was found.
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return failure("unsafe_path");
        existing = parent;
    }
    if (!atOrInside(canonicalPath(existing), session))
        return failure("unsafe_path");
    // The folder is resolved again now that all its levels should exist. If mkpath failed, the
    // canonical form is empty and the check refuses it, so its result needs no test of its own. A
    // target that is itself a link is refused too.
    QDir().mkpath(folder);
    if (!atOrInside(canonicalPath(folder), session) || QFileInfo(target).isSymLink())
        return failure("unsafe_path");

    // The size is taken after the conversion to UTF-8, as one character may need several bytes.
    // Missing content, or content that is not a string, gives an empty file.
    const QByteArray data = arguments.value(QStringLiteral("content")).toString().toUtf8();
    if (data.size() > writeCap)
        return failure("file_too_large");
    if (folderBytesWith(session, target, data.size()) > folderCap)
        return {QJsonObject{{okKey, false}, {QStringLiteral("error"), QStringLiteral("session_folder_full")},
                    {QStringLiteral("message"),
                        QStringLiteral("The session folder is full: its files may hold 64 MiB in all. Write less, "
                                       "or overwrite a file written before with something shorter.")}},
            {}};
    if (!platform::writeFileAtomically(target, data))
        return failure("write_failed");
    // The only outcome with `written` set, so a caller can tell by it that the disk was changed.
    return {QJsonObject{{okKey, true}, {pathKey, target}}, target};
}

} // namespace tesk::sessionfiles
