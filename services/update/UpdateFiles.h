#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>
#include <string>

class QNetworkAccessManager;
class QIODevice;

// File, transfer and version helpers shared by the update worker and the hand-off code.
namespace tesk::update {

// Raised inside the update worker for any failure; carries the user-facing message.
class UpdateFailure : public std::runtime_error {
public:
    explicit UpdateFailure(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

inline constexpr qint64 kMaxJsonBytes = 4 * 1024 * 1024;
inline constexpr qint64 kBlockBytes = 1024 * 1024;

// Processor architecture as the release service names it ("x86_64", "arm64", ...).
QString arch();

// True when the URL may be used for update traffic: https, or http to a loopback name, without user info.
bool transportAllowed(const QUrl& url);

// Downloads url on the calling thread (which must own manager). With a file the body is streamed
// into it and the timeout is an idle limit between chunks; without one the body is returned and the
// timeout bounds the whole request. Throws UpdateFailure.
QByteArray fetch(QNetworkAccessManager& manager, const QUrl& url, QIODevice* file, qint64 maxBytes,
    const std::function<void(qint64)>& onProgress, int timeoutMs);

QJsonObject readJson(const QString& path);
bool saveJson(const QString& path, const QJsonObject& object);
// Writes the five bytes "ready" atomically.
bool writeReadyMarker(const QString& path);
// Lower-case SHA-256 hex of the file; empty when unreadable or when the thread was asked to stop.
QString hashFile(const QString& path);
// Both paths resolved through links; true when path lies strictly below root.
bool inside(const QString& path, const QString& root);
// True when path, resolved lexically, lies strictly below root, and its deepest existing ancestor
// resolved through links still lies inside (or is) root. Safe to call before anything is created.
bool plannedInside(const QString& path, const QString& root);
void require(bool condition, const QString& message);

// Compares dotted version texts numerically: negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);
bool isNewerVersion(const QString& candidate, const QString& running);

// True when the calling thread has been asked to stop.
bool stopRequested();

} // namespace tesk::update
