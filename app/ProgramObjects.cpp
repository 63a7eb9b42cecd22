#include "app/ProgramObjects.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace tesk {

namespace {

QObject* programSingleton(QQmlEngine& engine)
{
    int type = qmlTypeId("Tesk", 1, 0, "Program");
    if (type < 0) {
        // The module registers its types when an engine first imports it.
        QQmlComponent import(&engine);
        import.setData(
            "import QtQml\nimport Tesk\nQtObject {}\n", QUrl(QStringLiteral("qrc:/tesk-program-import.qml")));
        type = qmlTypeId("Tesk", 1, 0, "Program");
    }
    return type < 0 ? nullptr : engine.singletonInstance<QObject*>(type);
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

} // namespace tesk
