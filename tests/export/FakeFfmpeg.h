#pragma once

#include "ScopedEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tesk::test {

// A stand-in for ffmpeg, given through TESK_FFMPEG: a shell script whose body sees the
// arguments; $out is the output file ffmpeg would write (the last argument). Each start is
// counted in the file "starts" beside it.
class FakeFfmpeg {
public:
    explicit FakeFfmpeg(const QByteArray& body)
        : m_env("TESK_FFMPEG", QDir(m_dir.path()).filePath(QStringLiteral("ffmpeg")).toLocal8Bit())
    {
        const QString program = QDir(m_dir.path()).filePath(QStringLiteral("ffmpeg"));
        writeFile(
            program, "#!/bin/sh\nfor out; do :; done\necho x >> '" + starts().toLocal8Bit() + "'\n" + body + "\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    int startCount() const { return readFile(starts()).count('\n'); }

private:
    QString starts() const { return QDir(m_dir.path()).filePath(QStringLiteral("starts")); }
    QTemporaryDir m_dir;
    ScopedEnvironment m_env;
};

} // namespace tesk::test
