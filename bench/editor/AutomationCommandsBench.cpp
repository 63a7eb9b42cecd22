// The agent's command catalogue on an open project at the validity limits, against reading the
// same properties of the same seven objects and converting them to JSON alone.
#include "BenchWait.h"
#include "LimitProject.h"
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "model/ProjectFile.h"
#include "services/Account.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QMetaProperty>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tesk;

struct CatalogueFixture {
    QTemporaryDir scratch;
    std::unique_ptr<EditorController> editor;

    CatalogueFixture()
    {
        Project project = bench::limitProject(false);
        const QString folder = scratch.filePath(QStringLiteral("Projects/Limit"));
        const QString path = folder + QStringLiteral("/Limit.tesk");
        // Media paths that name no file: the opening probes nothing, as the catalogue reads no media.
        for (Asset& asset : project.assets)
            asset.path = folder + QStringLiteral("/Media/") + QFileInfo(asset.path).fileName();
        QString error;
        if (!project.valid() || !QDir().mkpath(folder) || !saveProject(path, project, &error))
            qFatal("cannot save the benchmark project: %s", qPrintable(error));
        editor = std::make_unique<EditorController>(nullptr, scratch.filePath(QStringLiteral("Projects")));
        editor->openProject(QUrl::fromLocalFile(path));
        if (!bench::waitFor([this] { return editor->isEditing() && !editor->isBusy(); }, 120000))
            qFatal("the benchmark project did not open: %s", qPrintable(editor->status()));
    }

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
    static CatalogueFixture made;
    return made;
}

void CommandCatalogueBaseline(benchmark::State& state)
{
    const auto objects = fixture().objects();
    for (auto _ : state) {
        QJsonObject values;
        for (const auto& [name, object] : objects) {
            if (!object)
                continue;
            const QMetaObject* meta = object->metaObject();
            QJsonObject own;
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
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
    EditorController& editor = *fixture().editor;
    for (auto _ : state)
        benchmark::DoNotOptimize(editor.automationCommands());
}
BENCHMARK(CommandCatalogue)->Unit(benchmark::kMicrosecond);

} // namespace
