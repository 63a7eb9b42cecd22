#pragma once

#include <QStringList>

class QGuiApplication;
class QQmlApplicationEngine;

namespace tesk {

class EditorController;

// What the scripted self-test drives and reads; all of it outlives the run.
struct SelfTestContext {
    QGuiApplication* app = nullptr;
    QQmlApplicationEngine* engine = nullptr;
    EditorController* editor = nullptr;
    QStringList arguments;
    const int* warnings = nullptr;
};

// Arms the self-test timers of a `--smoke-test` run; the report ends the process.
void armSelfTest(const SelfTestContext& context);

} // namespace tesk
