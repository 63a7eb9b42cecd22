#pragma once
// The code-animation page in the real host, driven with the lines the editor's renderer sends:
// frame requests that carry the document when it changed, and edit actions.
#include "RealCodeHost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>

namespace tesk::test {

class PageSession {
public:
    explicit PageSession(QSize view = QSize(480, 270))
        : m_host(QStringLiteral(TESK_CODE_HOST), QStringLiteral(TESK_CODE_ANIMATION_PAGE), view)
        , m_view(view)
    {
        EXPECT_TRUE(m_host.started());
    }

    RealHost& host() { return m_host; }
    bool ready() { return !m_host.waitForEvent("{\"event\":\"ready\"}").isEmpty(); }
    qint64 lastRequest() const { return m_request; }

    // A frame request at `time` of an animation of `duration` ms; the document goes along
    // when it differs from the last one sent, as a new revision.
    qint64 request(const QJsonObject& document, qint64 time, qint64 duration = 4000,
        const std::optional<QJsonObject>& viewport = std::nullopt)
    {
        QJsonObject line{{QStringLiteral("time"), time}, {QStringLiteral("duration"), duration},
            {QStringLiteral("request"), ++m_request}, {QStringLiteral("capture"), false}};
        if (viewport)
            line.insert(QStringLiteral("thumbnailViewport"), *viewport);
        if (document != m_document) {
            m_document = document;
            line.insert(QStringLiteral("document"), document);
            line.insert(QStringLiteral("revision"), m_request);
        }
        m_host.send(QJsonDocument(line).toJson(QJsonDocument::Compact));
        return m_request;
    }

    // The live frame of a request, once the page painted it.
    std::optional<Frame> frame(const QJsonObject& document, qint64 time, qint64 duration = 4000,
        const std::optional<QJsonObject>& viewport = std::nullopt)
    {
        return m_host.frameOf(request(document, time, duration, viewport), false);
    }

    // An edit action as the renderer sends it, at the last time asked for.
    qint64 action(const QJsonObject& command)
    {
        const QJsonObject line{{QStringLiteral("action"), command}, {QStringLiteral("request"), ++m_request},
            {QStringLiteral("time"), m_time}, {QStringLiteral("duration"), 4000}};
        m_host.send(QJsonDocument(line).toJson(QJsonDocument::Compact));
        return m_request;
    }
    void setActionTime(qint64 time) { m_time = time; }

    // The next event line of that kind, parsed.
    QJsonObject event(const char* kind)
    {
        const QByteArray line = m_host.waitForEvent("\"event\":\"" + QByteArray(kind) + "\"");
        return QJsonDocument::fromJson(line).object();
    }

    // How many events of that kind came so far.
    int count(const char* kind)
    {
        int found = 0;
        for (const QByteArray& line : m_host.lines())
            found += line.contains("\"event\":\"" + QByteArray(kind) + "\"") ? 1 : 0;
        return found;
    }

private:
    RealHost m_host;
    QSize m_view;
    QJsonObject m_document;
    qint64 m_request = 0;
    qint64 m_time = 0;
};

// A document of the given TSX source in the current form.
inline QJsonObject tsxDocument(const QString& source, const QJsonObject& props = {})
{
    return QJsonObject{{QStringLiteral("version"), 2}, {QStringLiteral("engine"), QStringLiteral("tesk")},
        {QStringLiteral("fps"), 30}, {QStringLiteral("props"), props}, {QStringLiteral("source"), source}};
}

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
};

inline Colour colourAt(const Frame& frame, int x, int y)
{
    const std::array<int, 4> bgra = frame.at(x, y);
    return {bgra[2], bgra[1], bgra[0], bgra[3]};
}

// How many pixels of the frame `wanted` accepts.
inline int countPixels(const Frame& frame, const std::function<bool(const Colour&)>& wanted)
{
    int count = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            count += wanted(colourAt(frame, x, y)) ? 1 : 0;
    return count;
}

inline int visiblePixels(const Frame& frame)
{
    return countPixels(frame, [](const Colour& colour) { return colour.alpha > 0; });
}

} // namespace tesk::test
