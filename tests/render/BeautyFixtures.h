#pragma once

// Vision data for the beauty renderer's tests and benchmark: faces and bodies with landmarks
// at known places, and still and tracked vision result folders holding them.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace tesk::beautytest {

// Landmark positions as fractions of the face box.
inline void place(QJsonArray& points, const QRectF& box, QSizeF frame, int landmark, double u, double v)
{
    points[landmark]
        = QJsonArray{(box.left() + u * box.width()) / frame.width(), (box.top() + v * box.height()) / frame.height()};
}

inline void ring(QJsonArray& points, const QRectF& box, QSizeF frame, std::initializer_list<int> landmarks, double u,
    double v, double ru, double rv, double startAngle)
{
    int k = 0;
    const double step = 2 * std::numbers::pi / double(landmarks.size());
    for (const int landmark : landmarks) {
        const double angle = startAngle + step * k++;
        place(points, box, frame, landmark, u + ru * std::cos(angle), v + rv * std::sin(angle));
    }
}

// A 478-point face in `box` (pixels of `frame`): the oval on the ellipse inscribed in the box,
// eyes, brows, lips and inner mouth as small rings at their usual places, the cheek, nose and
// under-eye points set, every other landmark at the box centre.
inline QJsonObject faceIn(QRectF box, QSizeF frame, const QString& id = QStringLiteral("f"))
{
    QJsonArray points;
    for (int k = 0; k < 478; ++k)
        points.append(QJsonArray{});
    for (int k = 0; k < 478; ++k)
        place(points, box, frame, k, 0.5, 0.5);
    ring(points, box, frame,
        {10, 338, 297, 332, 284, 251, 389, 356, 454, 323, 361, 288, 397, 365, 379, 378, 400, 377, 152, 148, 176, 149,
            150, 136, 172, 58, 132, 93, 234, 127, 162, 21, 54, 103, 67, 109},
        0.5, 0.5, 0.5, 0.5, -std::numbers::pi / 2);
    ring(points, box, frame, {33, 160, 158, 133, 153, 144}, 0.29, 0.375, 0.083, 0.042, std::numbers::pi);
    ring(points, box, frame, {362, 385, 387, 263, 373, 380}, 0.71, 0.375, 0.083, 0.042, std::numbers::pi);
    ring(points, box, frame, {46, 53, 52, 65, 55, 70}, 0.29, 0.25, 0.1, 0.025, std::numbers::pi);
    ring(points, box, frame, {276, 283, 282, 295, 285, 300}, 0.71, 0.25, 0.1, 0.025, std::numbers::pi);
    ring(points, box, frame, {61, 40, 37, 0, 267, 270, 291, 321, 314, 17, 84, 91}, 0.5, 0.75, 0.17, 0.083,
        std::numbers::pi);
    ring(points, box, frame, {78, 81, 13, 311, 308, 402, 14, 178}, 0.5, 0.75, 0.1, 0.025, std::numbers::pi);
    place(points, box, frame, 468, 0.29, 0.375);
    place(points, box, frame, 473, 0.71, 0.375);
    place(points, box, frame, 50, 0.25, 0.58);
    place(points, box, frame, 280, 0.75, 0.58);
    place(points, box, frame, 1, 0.5, 0.58);
    place(points, box, frame, 4, 0.5, 0.55);
    place(points, box, frame, 168, 0.5, 0.375);
    place(points, box, frame, 145, 0.29, 0.43);
    place(points, box, frame, 374, 0.71, 0.43);
    place(points, box, frame, 205, 0.33, 0.62);
    place(points, box, frame, 425, 0.67, 0.62);
    place(points, box, frame, 159, 0.29, 0.33);
    place(points, box, frame, 386, 0.71, 0.33);
    return {{"id", id},
        {"bbox",
            QJsonArray{box.left() / frame.width(), box.top() / frame.height(), box.width() / frame.width(),
                box.height() / frame.height()}},
        {"points", points}};
}

// A 33-point body; `at` gives landmarks in frame pixels, the rest sit at the box centre.
inline QJsonObject bodyIn(
    QRectF box, QSizeF frame, const QList<std::pair<int, QPointF>>& at, QJsonArray visibility = {})
{
    QJsonArray points;
    for (int k = 0; k < 33; ++k)
        points.append(QJsonArray{box.center().x() / frame.width(), box.center().y() / frame.height()});
    for (const auto& [landmark, p] : at)
        points[landmark] = QJsonArray{p.x() / frame.width(), p.y() / frame.height()};
    QJsonObject body{{"id", "b"},
        {"bbox",
            QJsonArray{box.left() / frame.width(), box.top() / frame.height(), box.width() / frame.width(),
                box.height() / frame.height()}},
        {"points", points},
        {"outlines",
            QJsonArray{QJsonArray{QJsonArray{box.left() / frame.width(), box.top() / frame.height()},
                QJsonArray{box.right() / frame.width(), box.top() / frame.height()},
                QJsonArray{box.right() / frame.width(), box.bottom() / frame.height()},
                QJsonArray{box.left() / frame.width(), box.bottom() / frame.height()}}}}};
    if (!visibility.isEmpty())
        body.insert("visibility", visibility);
    return body;
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A still vision result folder holding one record and, optionally, a skin mask.
class Vision {
public:
    explicit Vision(const QJsonObject& record, const QImage& skin = {})
    {
        m_path = m_root.filePath(QStringLiteral("clip"));
        QDir().mkpath(m_path);
        write("manifest.json", QJsonDocument(QJsonObject{{"count", 1}, {"still", true}}).toJson());
        write("0000000.dat", qCompress(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        if (!skin.isNull())
            skin.save(m_path + QStringLiteral("/0000000.skin.png"));
    }
    const QString& path() const { return m_path; }

private:
    void write(const char* name, const QByteArray& bytes) const
    {
        writeFile(m_path + QLatin1Char('/') + QLatin1String(name), bytes);
    }
    QTemporaryDir m_root;
    QString m_path;
};

// A tracked vision result folder over [0, `endMs`) of the media at `fps` tracking frames a
// second: `records` holds the stored frames by index, 0 being the focus frame and every other
// index a tracking frame.
class TrackedVision {
public:
    TrackedVision(int fps, qint64 endMs, const QList<std::pair<int, QJsonObject>>& records)
    {
        m_path = m_root.filePath(QStringLiteral("tracked"));
        QDir().mkpath(m_path + QStringLiteral("/track"));
        const QJsonObject tracking{{"fps", fps}, {"start", 0}, {"end", endMs}, {"focusIndex", 0}};
        write(QStringLiteral("manifest.json"),
            QJsonDocument(QJsonObject{{"count", 1}, {"start", 0}, {"fps", fps}, {"tracking", tracking}}).toJson());
        for (const auto& [index, record] : records) {
            const QString name = index == 0 ? QStringLiteral("0000000.dat")
                                            : QStringLiteral("track/%1.dat").arg(index, 7, 10, QLatin1Char('0'));
            write(name, qCompress(QJsonDocument(record).toJson(QJsonDocument::Compact)));
        }
    }
    const QString& path() const { return m_path; }

private:
    void write(const QString& name, const QByteArray& bytes) const
    {
        writeFile(m_path + QLatin1Char('/') + name, bytes);
    }
    QTemporaryDir m_root;
    QString m_path;
};

} // namespace tesk::beautytest
