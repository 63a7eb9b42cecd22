#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace tesk::test {

// A JSON object written out in a test; a malformed one fails the test.
inline QJsonObject json(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        ADD_FAILURE() << "bad test JSON: " << text;
    return document.object();
}

} // namespace tesk::test
