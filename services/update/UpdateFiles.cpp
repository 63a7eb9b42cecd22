/*
 * Supplies the single steps an update is built from: a blocking download with size and time
 * limits, JSON and marker files, hashing, path containment and version comparison. The download
 * and the hashing ask stopRequested as they go, so a cancel takes effect in the middle of a large
 * file. fetch and require fail by throwing UpdateFailure, while the file helpers return false or
 * an empty value. inside needs both paths to exist, so plannedInside is the check to run before a
 * folder is created and inside the one to run afterwards.
 */
#include "services/update/UpdateFiles.h"

#include "platform/AtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

namespace tesk::update {

namespace {

const QString kTransportMessage = QStringLiteral("更新地址必须使用 HTTPS 或本机回环地址");
const QString kFetchMessage = QStringLiteral("无法获取更新文件");
const QString kCancelledMessage = QStringLiteral("启动已取消");

// Reads numbers joined by dots and stops at anything else: "1.10.0-rc" gives 1, 10, 0, and "v1"
// gives an empty list.
QList<qint64> versionSegments(const QString& text)
{
    QList<qint64> segments;
    qsizetype i = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        qint64 value = 0;
        while (i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
            // Once the value reaches 2^58 further digits are ignored. The largest value that is
            // still multiplied by ten stays below the qint64 maximum.
            value = value < (qint64(1) << 58) ? value * 10 + (text[i].unicode() - '0') : value;
            ++i;
        }
        segments.append(value);
        // The dot is consumed only if a digit follows, so "1." ends as the single segment 1.
        if (i + 1 < text.size() && text[i] == QLatin1Char('.') && text[i + 1].unicode() >= '0'
            && text[i + 1].unicode() <= '9')
            ++i;
        else
            break;
    }
    return segments;
}

} // namespace

QString arch()
{
    const QString name = QSysInfo::currentCpuArchitecture();
    return name == QLatin1String("aarch64") ? QStringLiteral("arm64") : name;
}

bool transportAllowed(const QUrl& url)
{
    if (!url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // The host must equal one of these names in full; a longer name that merely begins with
    // "localhost" is refused.
    const QString host = url.host(QUrl::FullyDecoded);
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

bool stopRequested()
{
    return QThread::currentThread()->isInterruptionRequested();
}

// A local event loop makes the asynchronous reply look like a blocking call. Every way out,
// whether success, timeout, cancel or too much data, ends in the reply's finished signal, which
// quits the loop; the cause is sorted out afterwards.
QByteArray fetch(QNetworkAccessManager& manager, const QUrl& url, QIODevice* file, qint64 maxBytes,
    const std::function<void(qint64)>& onProgress, int timeoutMs)
{
    require(transportAllowed(url), kTransportMessage);

    QNetworkRequest request(url);
    // Redirects are not followed, since the target would not have passed transportAllowed. A 3xx
    // answer falls outside 200 to 299 and counts as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Setting this header by hand also turns off Qt's own decompression, so the bytes counted
    // against maxBytes are the bytes that were sent.
    request.setRawHeader("Accept-Encoding", "identity");
    // No credentials of any kind: a cookie set by one answer must not ride along on the next request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    QTimer poll;
    QTimer idle;
    idle.setSingleShot(true);
    QElapsedTimer progressClock;
    progressClock.start();
    QByteArray body;
    qint64 received = 0;
    bool aborted = false;

    auto takeData = [&] {
        // The final call after the loop also comes through here and must not touch the data of an
        // aborted reply.
        if (aborted)
            return;
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // Exactly maxBytes is allowed: with a limit of 100, byte 101 aborts the transfer.
        if (received > maxBytes || stopRequested()) {
            aborted = true;
            reply->abort();
            return;
        }
        if (file) {
            if (!chunk.isEmpty() && file->write(chunk) != chunk.size()) {
                aborted = true;
                reply->abort();
                return;
            }
            if (!chunk.isEmpty())
                idle.start(timeoutMs);
        } else {
            body += chunk;
        }
        // At most one report every 50 ms, except that reaching maxBytes is reported at once, so a
        // file of the expected size ends at its full count.
        if (onProgress && (progressClock.elapsed() >= 50 || received == maxBytes)) {
            onProgress(received);
            progressClock.restart();
        }
    };

    // An interruption request sends no signal, so the flag has to be polled while the loop waits
    // for the network.
    QObject::connect(&poll, &QTimer::timeout, reply, [&] {
        if (stopRequested())
            reply->abort();
    });
    QObject::connect(&idle, &QTimer::timeout, reply, [&] { reply->abort(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, takeData);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    poll.start(50);
    idle.start(timeoutMs);
    // If the reply had already finished, its signal would be gone and nothing would quit the loop.
    if (!reply->isFinished())
        loop.exec();
    poll.stop();
    idle.stop();
    // Collects what is still buffered after the last readyRead.
    takeData();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool networkError = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();
    // Tested before the general failure, because a cancel aborts the reply and would otherwise be
    // shown as a network error.
    if (stopRequested())
        throw UpdateFailure(kCancelledMessage);
    if (aborted || networkError || status < 200 || status > 299)
        throw UpdateFailure(kFetchMessage);
    return body;
}

// A missing, oversized or malformed file and one holding an array all give an empty object. For a
// manifest that is enough, as validateManifest rejects an object without a schema.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJsonBytes)
        return {};
    // Asking for one byte more than the limit catches a file that grew after its size was checked.
    const QByteArray bytes = file.read(kMaxJsonBytes + 1);
    if (bytes.size() > kMaxJsonBytes)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

bool saveJson(const QString& path, const QJsonObject& object)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return platform::writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool writeReadyMarker(const QString& path)
{
    return platform::writeFileAtomically(path, QByteArrayLiteral("ready"));
}

QString hashFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        // The empty result equals no valid digest, so a cancelled hash can't pass as a match.
        if (stopRequested())
            return {};
        const QByteArray block = file.read(kBlockBytes);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool inside(const QString& path, const QString& root)
{
    // canonicalFilePath is empty for a path that does not exist, which makes the answer false.
    const QString resolvedPath = QFileInfo(path).canonicalFilePath();
    const QString resolvedRoot = QFileInfo(root).canonicalFilePath();
    if (resolvedPath.isEmpty() || resolvedRoot.isEmpty())
        return false;
    // The added slash keeps "/u/app2/x" from counting as inside "/u/app", and the root from
    // counting as inside itself.
    return resolvedPath.startsWith(resolvedRoot + QLatin1Char('/'), Qt::CaseSensitive);
}

bool plannedInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!cleanPath.startsWith(cleanRoot + QLatin1Char('/'), Qt::CaseSensitive))
        return false;
    // The lexical check is not enough when a folder on the way is a link: resolve the deepest
    // part that already exists and make sure it has not left the root.
    QString existing = cleanPath;
    // Climbs one folder at a time and stops at the root at the latest. For "/u/versions/1.2.0"
    // under "/u" with no "versions" folder yet, it ends at "/u".
    while (!QFileInfo::exists(existing) && existing.size() > cleanRoot.size())
        existing = QFileInfo(existing).absolutePath();
    const QString resolvedRoot = QFileInfo(cleanRoot).canonicalFilePath();
    const QString resolvedExisting = QFileInfo(existing).canonicalFilePath();
    if (resolvedExisting.isEmpty() || resolvedRoot.isEmpty())
        return false;
    // Equality is accepted because the climb may end at the root itself, as it does before the
    // first update.
    return resolvedExisting == resolvedRoot || resolvedExisting.startsWith(resolvedRoot + QLatin1Char('/'));
}

void require(bool condition, const QString& message)
{
    if (!condition)
        throw UpdateFailure(message);
}

// Numbers are compared, not text, so "1.10.0" is above "1.9.0". If the shared segments are equal
// the longer text wins: "1.2" is below "1.2.0".
int compareVersions(const QString& a, const QString& b)
{
    const QList<qint64> left = versionSegments(a);
    const QList<qint64> right = versionSegments(b);
    const qsizetype shared = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < shared; ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

bool isNewerVersion(const QString& candidate, const QString& running)
{
    return compareVersions(candidate, running) > 0;
}

} // namespace tesk::update
