#pragma once

#include <QObject>

namespace tesk {

// Client of one vocal separation or voice conversion on the speech service.
// Until it is built it sends nothing.
class SeparationClient : public QObject {
    Q_OBJECT

public:
    explicit SeparationClient(QObject* parent = nullptr);
    ~SeparationClient() override;

    void cancel();

signals:
    void changed();
};

// Client of one narration or music request. Until it is built it sends nothing.
class NarrationClient : public QObject {
    Q_OBJECT

public:
    explicit NarrationClient(QObject* parent = nullptr);
    ~NarrationClient() override;

    void cancel();
};

} // namespace tesk
