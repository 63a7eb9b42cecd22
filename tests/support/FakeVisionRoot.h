#pragma once

#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tesk::test {

// A vision service folder of the test's own, named in TESK_VISION_ROOT while it lives: its
// interpreter runs the system's python3, and its analyze.py and portrait.py are the scripted
// stand-in workers of tests/support/fake-vision-worker.py (see there for the script format).
class FakeVisionRoot {
public:
    struct Parts {
        bool interpreter = true;
        bool model = true;
        bool scripts = true;
    };

    FakeVisionRoot()
        : FakeVisionRoot(Parts())
    {
    }
    explicit FakeVisionRoot(Parts parts)
        : m_environment("TESK_VISION_ROOT", m_folder.path().toUtf8())
    {
        QDir root(m_folder.path());
        if (parts.scripts) {
            QFile::copy(QStringLiteral(TESK_FAKE_VISION_WORKER), root.filePath(QStringLiteral("analyze.py")));
            QFile::copy(QStringLiteral(TESK_FAKE_VISION_WORKER), root.filePath(QStringLiteral("portrait.py")));
        }
        if (parts.interpreter) {
            root.mkpath(QStringLiteral(".venv/bin"));
            QFile python(root.filePath(QStringLiteral(".venv/bin/python")));
            if (python.open(QIODevice::WriteOnly)) {
                python.write("#!/bin/sh\nexec python3 \"$@\"\n");
                python.close();
                python.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        if (parts.model) {
            root.mkpath(QStringLiteral("data/models"));
            QFile model(root.filePath(QStringLiteral("data/models/rvm_mobilenetv3_fp32.onnx")));
            if (model.open(QIODevice::WriteOnly))
                model.write("model");
        }
    }

    QString path() const { return m_folder.path(); }

    // The replies of worker `name` ("analyze" or "portrait").
    void script(const QString& name, const QJsonObject& plan) const
    {
        QFile file(QDir(path()).filePath(name + QStringLiteral(".json")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(plan).toJson());
    }
    // Lets a worker waiting on `signal` ({"$await": signal}) go on.
    void release(const QString& signal) const
    {
        QFile file(QDir(path()).filePath(signal));
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    // The request lines worker `name` received, each with its "\n", in order.
    QList<QByteArray> requestLines(const QString& name) const
    {
        QList<QByteArray> lines;
        QFile file(QDir(path()).filePath(name + QStringLiteral(".requests")));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd())
            lines.append(file.readLine());
        return lines;
    }
    QList<QJsonObject> requests(const QString& name) const
    {
        QList<QJsonObject> objects;
        for (const QByteArray& line : requestLines(name))
            objects.append(QJsonDocument::fromJson(line).object());
        return objects;
    }
    // How many processes of worker `name` have started.
    int starts(const QString& name) const
    {
        QFile file(QDir(path()).filePath(name + QStringLiteral(".starts")));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

private:
    QTemporaryDir m_folder;
    ScopedEnvironment m_environment;
};

} // namespace tesk::test
