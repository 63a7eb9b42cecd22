// Feeds arbitrary bytes to loadProject as a project file. Whatever loads must be
// valid and must come back equal after its own save and load.
#include "model/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString& scratchFolder()
{
    static const QString folder = [] {
        const QString path
            = QDir::temp().filePath(QStringLiteral("tesk-fuzz-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(path + QStringLiteral("/project"));
        return path + QStringLiteral("/project");
    }();
    return folder;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "project file fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = scratchFolder() + QStringLiteral("/input.tesk");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    tesk::Project project;
    QString error;
    if (!tesk::loadProject(input, project, &error)) {
        return 0;
    }
    check(project.valid(), "a loaded project is not valid");

    const QString output = scratchFolder() + QStringLiteral("/output.tesk");
    if (!tesk::saveProject(output, project, &error)) {
        // Only the size limit may refuse a project that loaded.
        check(error == QStringLiteral("工程数据过大，无法保存。"), "a loaded project cannot be saved");
        return 0;
    }
    tesk::Project again;
    check(tesk::loadProject(output, again, &error), "a saved project does not load");
    check(again == project, "a saved project loads different");
    return 0;
}
