#pragma once

#include <QByteArray>

// What the scripted stand-in CLI (programs/fake-agent.js) plays for the Codex protocol: each
// reply waits for the request it answers, which the protocol's fixed ids name.
namespace tesk::test {

// The CLI's side of a connection up to the open thread "th-1", each reply once its request
// arrived, with the model list and configuration given.
inline QByteArray connectionScript(const QByteArray& modelList = R"({"data":[{"id":"m1","model":"gpt-a"}]})",
    const QByteArray& config = R"({"config":{}})")
{
    return "@until initialize\n{\"id\":1,\"result\":{}}\n"
           "@until config/read\n{\"id\":4,\"result\":"
        + config
        + "}\n"
          "@until account/read\n{\"id\":5,\"result\":{\"account\":{\"type\":\"chatgpt\"}}}\n"
          "@until model/list\n{\"id\":6,\"result\":"
        + modelList
        + "}\n"
          "@until thread/start\n{\"id\":2,\"result\":{\"thread\":{\"id\":\"th-1\"}}}\n";
}

// A turn's start as the CLI answers it, then the script lines it plays.
inline QByteArray turnScript(const QByteArray& turn, const QByteArray& then = {})
{
    return "@until turn/start\n{\"id\":3,\"result\":{\"turn\":{\"id\":\"" + turn + "\"}}}\n" + then;
}

// A turn's end as the CLI sends it.
inline QByteArray turnCompleted(const QByteArray& turn, const QByteArray& status = "completed")
{
    return "{\"method\":\"turn/completed\",\"params\":{\"turn\":{\"id\":\"" + turn + "\",\"status\":\"" + status
        + "\"}}}\n";
}

} // namespace tesk::test
