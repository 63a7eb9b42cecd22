#include "app/ProgramObjects.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

namespace tesk {

namespace {

QObject* programSingleton(QQmlEngine& engine)
{
    // A singleton declared in a QML file is known by its name only where a file uses it: a small
    // component that does hands it over, the engine's one instance.
    QQmlComponent reader(&engine);
    reader.setData("import QtQml\nimport Tesk\nQtObject { readonly property QtObject program: Program }\n",
        QUrl(QStringLiteral("qrc:/tesk-program-reader.qml")));
    std::unique_ptr<QObject> read(reader.create());
    if (!read) {
        qWarning("Program: %s", qPrintable(reader.errorString()));
        return nullptr;
    }
    return read->property("program").value<QObject*>();
}

} // namespace

bool setProgramProperty(QQmlEngine& engine, const char* name, const QVariant& value)
{
    QObject* program = programSingleton(engine);
    if (!program)
        return false;
    return program->setProperty(name, value);
}

bool setProgramProperty(QQmlEngine& engine, const char* name, QObject* object)
{
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return setProgramProperty(engine, name, QVariant::fromValue(object));
}

bool setProgramFolders(QQmlEngine& engine)
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const bool hasVideos = !videos.isEmpty() && QFileInfo(videos).isDir();
    return setProgramProperty(engine, "homeFolder", QUrl::fromLocalFile(QDir::homePath()))
        && setProgramProperty(engine, "videosFolder", hasVideos ? QUrl::fromLocalFile(videos) : QUrl());
}

} // namespace tesk
