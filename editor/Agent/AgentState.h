#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

namespace tesk {

// Results of automation requests, kept for repeated requests of one project.
struct AgentState {
    QMap<QString, QJsonObject> automationRequests;
};

} // namespace tesk
