#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <functional>

class QNetworkReply;

// What the two clients of the speech and music service share: how a request is addressed
// and signed, how a reply is read, and which job ids and status members are believed.
class QNetworkAccessManager;

namespace tesk::speech {

// A status, submit or error reply larger than this is not a reply of the service.
inline constexpr qint64 maxJsonReplyBytes = 1024 * 1024;
// A stored audio result may not grow past this (half an hour of stereo PCM is about 320 MB).
inline constexpr qint64 maxAudioResultBytes = qint64(1024) * 1024 * 1024;

// What a request of one job is sent with: copies taken when the job started.
struct JobAddress {
    QString serviceUrl;
    QString serviceToken;
    int transferTimeoutMs = 60000;
};

// A request to the service: the path is appended to the base URL as text. The bearer token
// goes only to an address the account itself would send it to (https, or loopback); the
// request id travels in X-Request-ID when it is not empty; redirects are never followed.
QNetworkRequest jobRequest(const JobAddress& address, const QString& path, const QString& requestId);

// A new request id or nonce: a random UUID of 36 characters, without braces.
QString newRequestId();

// The service's job ids: 1 to 120 ASCII letters, digits, underscores and hyphens, so an id
// never changes which path of the service the job's token is sent to.
bool validJobId(const QString& id);

// The HTTP status of a finished reply; 0 when none was received.
int replyStatus(const QNetworkReply* reply);

// The body as a JSON object; anything else (not JSON, an array, nothing) is an empty object.
QJsonObject jsonObject(const QByteArray& body);

// Aborts the reply once more than `cap` bytes of its body wait unread, so a peer cannot
// make the client hold an endless reply; the reply then finishes as failed.
void capReply(QNetworkReply* reply, qint64 cap);

// Runs `handler` (in the context's thread) when the reply finishes, unless `generation` has moved
// on since: a reply of a cancelled or later job is only scheduled for deletion. Before the
// handler runs, the client stops tracking the reply.
void whenFinished(QObject* context, QNetworkReply* reply, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void()> handler);

// Why a finished reply failed, as a source text in the interface's own words: the service's HTTP
// status when one came, else the kind of network failure; never the network layer's own text,
// which does not follow the interface language.
QString networkReason(const QNetworkReply* reply);
// What a failed reply tells the user: the service's own message in its body when it gave one
// (`Account::responseMessage`), else `pattern` ("…：%1") filled with the network reason. The
// pattern and the reason are both source texts, worded together where the text is shown.
QString replyFailure(const QJsonObject& body, const QNetworkReply* reply, const QString& pattern);

// The body of a finished JSON reply, at most maxJsonReplyBytes of it, as an object.
QJsonObject replyObject(QNetworkReply* reply);

// Waits for a JSON reply of a job (its submission or a status poll): the body is capped, the
// client tracks the reply until it finishes, and `handler` gets the reply and its body unless
// `generation` has moved on.
void awaitJson(QObject* context, QNetworkReply* reply, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void(QNetworkReply* reply, const QJsonObject& body)> handler);

// The id of the job a submission reply accepted, after taking the user record it may carry;
// empty when the id breaks the id rule, since it goes into every later path of the job.
QString acceptedJobId(const QJsonObject& body);

// Where a polled job stands: done with a result, ended without one ("failed", "cancelled"),
// waiting in the queue, working ("running"), or a status the clients do not know.
enum class JobPhase { Succeeded, Ended, Queued, Running, Unknown };

// The members of a job status reply that the clients act on.
struct JobStatus {
    QString status; // "queued", "running", "succeeded", "failed", "cancelled", or anything else
    JobPhase phase = JobPhase::Unknown;
    int ahead = 0; // jobs before this one; 0 when missing
    double progress = -1; // 0..1, or -1 when missing or not a number
    bool stageGiven = false;
    QString stage;
    bool errorGiven = false;
    QString error;
};

JobStatus jobStatus(const QJsonObject& reply);

// Asks the service once how job `jobId` stands, unless a reply of the client's is still out
// (`tracked`): `handler` gets the reply, its body and the status read from it, as `awaitJson`.
void pollJob(QObject* context, QNetworkAccessManager& network, const JobAddress& address, const QString& requestId,
    const QString& jobId, const quint64* generation, QPointer<QNetworkReply>* tracked,
    std::function<void(QNetworkReply* reply, const QJsonObject& body, const JobStatus& job)> handler);

} // namespace tesk::speech
