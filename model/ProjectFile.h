#pragma once

#include "model/Project.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace tesk {

// The project file format version this build writes; files of versions 1 up
// to it are read.
inline constexpr int kProjectFileVersion = 37;

// Largest project file written or read, in bytes.
inline constexpr qint64 kMaxProjectFileBytes = 8 * 1024 * 1024;

// Writing. Paths become relative to `projectFolder` wherever a relative form
// exists.
QJsonObject projectJson(const Project& project, const QDir& projectFolder);
QJsonArray fadeJson(const QList<AudioFadeEnvelope>& envelopes);
QJsonObject trackStateJson(const TrackState& state);

// Reads a project object of any file version. On success `output` holds the
// project; on failure it is untouched and `error` (when given) holds the
// refusal, or keeps its value for the checks that carry no message.
bool readProjectJson(const QJsonObject& json, const QDir& projectFolder, Project& output, QString* error);

// The whole number 0..2^53-1 stored under `key`, or -1 for anything else.
qint64 integer(const QJsonObject& object, const QString& key);

// Appends strictly increasing whole-number markers; a missing value adds none.
bool readClipMarkers(const QJsonValue& value, QList<qint64>& markers);

// All four flags must be booleans; on failure `state` is left as it was.
bool readTrackState(const QJsonValue& value, TrackState& state);

// Fade-in/out (main clips only) and inherited fade envelopes of one clip.
bool readFades(const QJsonObject& object, Clip& clip);
bool readFades(const QJsonObject& object, MusicClip& clip);

// Empty stays empty; anything else becomes the cleaned absolute path against
// the project folder.
QString resolveProjectPath(const QString& path, const QDir& projectFolder);

// Atomic whole-file save; on failure the old file stays and `error` holds why.
// On success `written` (when given) receives the object the file now holds.
bool saveProject(const QString& path, const Project& project, QString* error = nullptr, QJsonObject* written = nullptr);

// Reads a project file; on failure `output` is untouched and `error` holds why.
bool loadProject(const QString& path, Project& output, QString* error = nullptr);

} // namespace tesk
