// The agent's command catalogue on an open project at the validity limits, against reading the
// same properties of the same seven objects and converting them to JSON alone.
#include "OpenLimitProject.h"
#include "app/UiLanguage.h"
#include "services/Account.h"

#include <QJsonObject>
#include <QMetaProperty>

#include <benchmark/benchmark.h>

namespace {

using namespace tesk;

struct CatalogueFixture : bench::OpenLimitProject {
    // The objects the catalogue covers, under their names.
    QList<std::pair<QString, QObject*>> objects() const
    {
        return {{QStringLiteral("editor"), editor.get()}, {QStringLiteral("export"), editor->exportJobObject()},
            {QStringLiteral("language"), UiLanguage::instance()},
            {QStringLiteral("preferences"), editor->preferencesObject()},
            {QStringLiteral("resources"), editor->resourcesObject()}, {QStringLiteral("account"), Account::instance()},
            {QStringLiteral("codeAnimation"), editor->codeAnimationsObject()}};
    }
};

CatalogueFixture& fixture()
{
    // Built on the first call and kept until the process exits, so both benchmarks measure the
    // same open project and the costly opening happens once.
    static CatalogueFixture made;
    return made;
}

void CommandCatalogueBaseline(benchmark::State& state)
{
    // Fetched before the loop, so neither building the fixture nor gathering the pointers is
    // timed.
    const auto objects = fixture().objects();
    for (auto _ : state) {
        QJsonObject values;
        for (const auto& [name, object] : objects) {
            // A null object leaves no entry under its name, not an empty one.
            if (!object)
                continue;
            const QMetaObject* meta = object->metaObject();
            QJsonObject own;
            // Starting at the offset keeps to what the object's most derived class declares;
            // inherited properties such as QObject's objectName are passed over.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                // A star in the type name, as in QObject*, marks a pointer, which has no useful
                // JSON form, so its getter is never called.
                if (property.isReadable() && !QByteArray(property.typeName()).contains('*'))
                    own.insert(QString::fromUtf8(property.name()), QJsonValue::fromVariant(property.read(object)));
            }
            values.insert(name, own);
        }
        benchmark::DoNotOptimize(values);
    }
}
BENCHMARK(CommandCatalogueBaseline)->Unit(benchmark::kMicrosecond);

void CommandCatalogue(benchmark::State& state)
{
    // Bound before the loop: if this benchmark runs alone, the fixture is built here, outside the
    // timing.
    EditorController& editor = *fixture().editor;
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.automationCommands());
}
BENCHMARK(CommandCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace
