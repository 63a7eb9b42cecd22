#pragma once
// The tests' stand-in code host (tests/codeanimation/programs/FakeCodeHost.cpp) in a runtime
// folder of its own, which every renderer of the test process starts.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tesk {

// A runtime folder holding the tests' stand-in host and, as its page, the script it follows.
class FakeRuntime {
public:
    explicit FakeRuntime(const QJsonObject& behaviour = {}, bool withHost = true)
    {
        if (withHost) {
            EXPECT_TRUE(
                QFile::link(QStringLiteral(TESK_FAKE_CODE_HOST), m_folder.filePath(QStringLiteral("tesk-code-host"))));
        }
        writePage(QJsonDocument(behaviour).toJson(QJsonDocument::Compact));
        qputenv("TESK_CODE_ANIMATION_RUNTIME", m_folder.path().toUtf8());
    }
    void writePage(const QByteArray& text)
    {
        QFile page(m_folder.filePath(QStringLiteral("host.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(text);
    }
    // The lines the host has read so far.
    QList<QJsonObject> lines() const
    {
        QFile log(m_folder.filePath(QStringLiteral("lines.log")));
        QList<QJsonObject> read;
        if (!log.open(QIODevice::ReadOnly))
            return read;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                read.append(QJsonDocument::fromJson(line).object());
        }
        return read;
    }
    QList<QJsonObject> waitForLines(qsizetype count) const
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return lines().size() >= count; }, 60000)) << "lines: " << count;
        return lines();
    }
    bool started() const { return QFile::exists(m_folder.filePath(QStringLiteral("lines.log"))); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

// An action the stand-in answers by writing `lines` to its output, one event per line.
inline QJsonObject emitting(const QJsonArray& lines)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("emit")}, {QStringLiteral("lines"), lines}};
}

} // namespace tesk
