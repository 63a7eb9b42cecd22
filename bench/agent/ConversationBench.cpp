// A streamed answer in the agent panel's conversation: 2,000 deltas of a few words, in paragraphs
// and list items, published in batches as the agent publishes them (one change of the
// conversation per 32 ms batch, naming the answer as the first message changed), into a
// conversation of 500 messages, a frame after each batch. Against the same list view, the same
// size, that only appends a plain text row per batch, in the same run.
#include "TimelineScene.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(TeskPlugin)

namespace {

using namespace tesk::bench;

constexpr int kMessages = 500;
constexpr int kDeltas = 2000;
// Deltas of a fast stream that arrive within one 32 ms publication.
constexpr int kDeltasPerBatch = 16;

QVariantMap message(const QString& role, const QString& text, qint64 at, qint64 finishedAt = 0)
{
    QVariantMap map{{QStringLiteral("role"), role}, {QStringLiteral("text"), text}, {QStringLiteral("at"), at}};
    if (finishedAt)
        map.insert(QStringLiteral("finishedAt"), finishedAt);
    return map;
}

// 500 messages of finished turns: each request, two tool calls and a Markdown answer.
QVariantList storedConversation()
{
    QVariantList list;
    for (int i = 0; list.size() < kMessages; ++i) {
        const qint64 at = 1700000000000LL + i * 60000LL;
        list.append(
            message(QStringLiteral("user"), QStringLiteral("把第 %1 段剪短一些，并加上淡入").arg(i), at, at + 9000));
        list.append(message(QStringLiteral("tool"), QStringLiteral("tesk_snapshot: {}"), at + 1000));
        list.append(message(QStringLiteral("tool"), QStringLiteral("tesk_batch: {\"ops\":[]}"), at + 2000));
        list.append(message(QStringLiteral("assistant"),
            QStringLiteral("已完成：\n\n- 第 %1 段缩短到 **3 秒**\n- 加入 `0.5 s` 淡入\n\n可用 Ctrl+Z 撤销。").arg(i),
            at + 8000));
    }
    while (list.size() > kMessages)
        list.removeLast();
    return list;
}

class Scene {
public:
    explicit Scene(bool bare)
        : m_bare(bare)
    {
        m_editor = fakeEditor(m_engine, m_preferences, m_media);
        m_agent = m_editor->property("agent").value<QObject*>();
        QQmlComponent component(&m_engine);
        if (bare) {
            component.setData("import QtQuick\nimport QtQuick.Window\n"
                              "Window {\n"
                              "    width: 420; height: 900; visible: true\n"
                              "    function addRow(text) { rows.append({ text: text }) }\n"
                              "    function clearRows() { rows.clear() }\n"
                              "    ListView {\n"
                              "        anchors.fill: parent; anchors.margins: 10; clip: true; spacing: 12\n"
                              "        model: ListModel { id: rows }\n"
                              "        delegate: Text { width: ListView.view.width; wrapMode: Text.Wrap;"
                              " textFormat: Text.PlainText; text: model.text }\n"
                              "        onCountChanged: positionViewAtEnd()\n"
                              "    }\n"
                              "}\n",
                QUrl());
        } else {
            component.setData("import QtQuick\nimport QtQuick.Window\nimport Tesk\n"
                              "Window {\n"
                              "    width: 420; height: 900; visible: true\n"
                              "    AgentPanel { anchors.fill: parent; expanded: true }\n"
                              "}\n",
                QUrl());
        }
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window)
            qFatal("conversation scene: %s", qPrintable(component.errorString()));
        restart();
    }

    ~Scene()
    {
        m_window.reset();
        m_editor.reset();
    }

    // The stored conversation and a new request whose answer is about to stream.
    void restart()
    {
        m_messages = storedConversation();
        m_delta = 0;
        if (m_bare) {
            QMetaObject::invokeMethod(m_window.get(), "clearRows");
            for (const QVariant& stored : std::as_const(m_messages))
                appendRow(stored.toMap().value(QStringLiteral("text")).toString());
        } else {
            m_messages.append(message(QStringLiteral("user"), QStringLiteral("再加一段字幕"), 1800000000000LL));
            m_messages.append(message(QStringLiteral("tool"), QStringLiteral("tesk_snapshot: {}"), 1800000000100LL));
            m_messages.append(message(QStringLiteral("assistant"), QString(), 1800000000200LL));
            m_agent->setProperty("running", true);
            m_agent->setProperty("messages", m_messages);
        }
        settle();
    }

    bool streamEnded() const { return m_delta >= kDeltas; }

    // One publication of the stream and the frame that shows it.
    void batch()
    {
        QString grown;
        // Words of a few tokens each; a paragraph ends every 24 deltas, a list item every 8.
        for (int i = 0; i < kDeltasPerBatch; ++i, ++m_delta) {
            grown += QStringLiteral("字幕 %1 ").arg(m_delta);
            if (m_delta % 24 == 23)
                grown += QStringLiteral("\n\n");
            else if (m_delta % 8 == 7)
                grown += QStringLiteral("\n- ");
        }
        if (m_bare) {
            appendRow(grown);
        } else {
            QVariantMap answer = m_messages.constLast().toMap();
            answer.insert(QStringLiteral("text"), answer.value(QStringLiteral("text")).toString() + grown);
            m_messages.last() = answer;
            // As the agent announces it: the messages changed from the answer on, and the view
            // reads those alone.
            QMetaObject::invokeMethod(m_editor.get(), "publishMessages",
                Q_ARG(QVariant, QVariant(int(m_messages.size() - 1))), Q_ARG(QVariant, QVariantList{answer}));
        }
        settle();
    }

private:
    void appendRow(const QString& text)
    {
        QMetaObject::invokeMethod(m_window.get(), "addRow", Q_ARG(QVariant, QVariant(text)));
    }

    void settle()
    {
        QCoreApplication::processEvents();
        (void)m_window->grabWindow();
    }

    bool m_bare;
    QQmlEngine m_engine;
    tesk::Preferences m_preferences;
    tesk::TimelineMedia m_media;
    std::unique_ptr<QObject> m_editor;
    QObject* m_agent = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    QVariantList m_messages;
    int m_delta = 0;
};

// Batches of the stream, which starts again after its 2,000 deltas, outside the timing.
void stream(benchmark::State& state, Scene& scene)
{
    for (auto _ : state) {
        if (scene.streamEnded()) {
            state.PauseTiming();
            scene.restart();
            state.ResumeTiming();
        }
        scene.batch();
    }
}

void BM_PlainRowsAppended(benchmark::State& state)
{
    Scene scene(true);
    stream(state, scene);
}
BENCHMARK(BM_PlainRowsAppended)->Unit(benchmark::kMillisecond);

void BM_StreamedAnswer(benchmark::State& state)
{
    Scene scene(false);
    stream(state, scene);
}
BENCHMARK(BM_StreamedAnswer)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return windowBenchMain(argc, argv, [] { benchmark::RunSpecifiedBenchmarks(); });
}
