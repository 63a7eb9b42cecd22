#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tesk {

// What the start-up code and the self-test use of the editor controller, as calls that the
// program binds to the real controller. Keeps the shell free of the editor's headers, so it
// can be built and tested on its own.
struct EditorHooks {
    std::function<bool()> editing;
    std::function<bool()> busy;
    std::function<void(const QUrl&)> importVideo;
    std::function<void(const QUrl&)> openProject;
    std::function<void()> newProject;
    std::function<void()> togglePlayback;
    std::function<void(std::function<void()>)> onProjectEntered;
    std::function<int()> clipCount;
    std::function<int()> musicCount;
    std::function<qint64()> textCount;
    std::function<int()> textModelRows;
    std::function<void(int, bool)> selectClip;
    std::function<void(const QList<int>&, const QList<int>&, const QStringList&)> selectIndices;
    std::function<void(int, bool)> selectMusic;
    std::function<void(const QVariantMap&)> setClipTransform;
    std::function<qint64()> position;
    std::function<qint64()> audioBytesWritten;
    std::function<int()> audioStarts;
    std::function<bool()> waitingForAudio;
    std::function<bool()> agentConnected;
};

// The one controller of the process and its bound calls.
struct EditorHandle {
    std::unique_ptr<QObject> controller;
    EditorHooks hooks;
};

} // namespace tesk
