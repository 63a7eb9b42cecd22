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

// The engine's one instance of the module's singleton `name` (a type name, never outside input).
QObject* moduleSingleton(QQmlEngine& engine, const char* name)
{
    // A singleton declared in a QML file is known by its name only where a file uses it: a small
    // component that does hands it over.
    QQmlComponent reader(&engine);
    reader.setData(
        QByteArray("import QtQml\nimport Tesk\nQtObject { readonly property QtObject found: ") + name + " }\n",
        QUrl(QStringLiteral("qrc:/tesk-%1-reader.qml").arg(QLatin1String(name))));
    std::unique_ptr<QObject> read(reader.create());
    if (!read) {
        qWarning("%s: %s", name, qPrintable(reader.errorString()));
        return nullptr;
    }
    return read->property("found").value<QObject*>();
}

} // namespace

bool setProgramProperty(QQmlEngine& engine, const char* name, const QVariant& value)
{
    QObject* program = moduleSingleton(engine, "Program");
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
    QObject* folders = moduleSingleton(engine, "FileFolders");
    return folders && folders->setProperty("home", QUrl::fromLocalFile(QDir::homePath()))
        && folders->setProperty("videos", hasVideos ? QUrl::fromLocalFile(videos) : QUrl());
}

} // namespace tesk
