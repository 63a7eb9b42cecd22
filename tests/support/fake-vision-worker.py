"""A stand-in for one worker of the vision service, answering from a script.

Copied by the tests as analyze.py or portrait.py into a vision root of their own and run as
`python -X utf8 <script> --worker`. Every request line it reads is appended, as received, to
<root>/<name>.requests (name: "analyze" or "portrait"); every start appends the process id to
<root>/<name>.starts.

The replies come from <root>/<name>.json, read anew for each request:
  {"runs": [[reply, ...], ...], "track": [reply, ...]}
The n-th "run" request ever received (counted over every process of this worker) answers with
runs[n], or with the last list when there are fewer. A "track" request answers with "track".
A cancel request answers nothing. In a reply, the strings "$token" and "$output" stand for the
request's token and output folder, "$source" for its source. Entries of these forms act:
  {"$manifest": {...}}   creates the output folder with manifest.json holding the object
  {"$raw": "text"}       writes the text as it is, in pieces, flushing after each
  {"$flood": n}          writes n bytes of "x" with no line end, flushing as it goes
  {"$stderr": "text", "$times": n}  writes the text n times to standard error
  {"$exit": code}        ends the process with that code
  {"$await": "name"}     waits until the file <root>/<name> exists before going on
"""

import json
import os
import sys
import time

NAME = os.path.splitext(os.path.basename(__file__))[0]
ROOT = os.path.dirname(os.path.abspath(__file__))


def path(suffix):
    return os.path.join(ROOT, NAME + suffix)


def runs_so_far():
    try:
        with open(path(".requests"), encoding="utf-8") as log:
            return sum(1 for line in log if json.loads(line).get("action") == "run")
    except FileNotFoundError:
        return 0


def script():
    try:
        with open(path(".json"), encoding="utf-8") as source:
            return json.load(source)
    except FileNotFoundError:
        return {}


def fill(value, request):
    if isinstance(value, str):
        for key in ("token", "output", "source"):
            value = value.replace("$" + key, str(request.get(key, "")))
        return value
    if isinstance(value, list):
        return [fill(item, request) for item in value]
    if isinstance(value, dict):
        return {key: fill(item, request) for key, item in value.items()}
    return value


def say(reply):
    sys.stdout.write(json.dumps(reply, ensure_ascii=False, separators=(",", ":")) + "\n")
    sys.stdout.flush()


def act(replies, request):
    for reply in replies:
        reply = fill(reply, request)
        if "$manifest" in reply:
            folder = request.get("output", "")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as manifest:
                json.dump(reply["$manifest"], manifest)
        elif "$raw" in reply:
            text = reply["$raw"]
            for start in range(0, len(text), 7):
                sys.stdout.write(text[start : start + 7])
                sys.stdout.flush()
                time.sleep(0.01)
        elif "$flood" in reply:
            left = int(reply["$flood"])
            while left > 0:
                chunk = min(left, 65536)
                sys.stdout.write("x" * chunk)
                sys.stdout.flush()
                left -= chunk
        elif "$stderr" in reply:
            chunk = reply["$stderr"]
            for _ in range(int(reply.get("$times", 1))):
                sys.stderr.write(chunk)
            sys.stderr.flush()
        elif "$exit" in reply:
            sys.stdout.flush()
            os._exit(int(reply["$exit"]))
        elif "$await" in reply:
            signal = os.path.join(ROOT, reply["$await"])
            while not os.path.exists(signal):
                time.sleep(0.02)
        else:
            say(reply)


def receive():
    line = sys.stdin.readline()
    if not line:
        return None
    with open(path(".requests"), "a", encoding="utf-8") as log:
        log.write(line)
    return json.loads(line)


def main():
    with open(path(".starts"), "a", encoding="utf-8") as starts:
        starts.write("%d\n" % os.getpid())
    while True:
        # The count is taken before this request joins the log.
        ordinal = runs_so_far()
        request = receive()
        if request is None:
            return
        action = request.get("action")
        plan = script()
        if action == "run":
            runs = plan.get("runs") or [[]]
            act(runs[min(ordinal, len(runs) - 1)], request)
        elif action == "track":
            act(plan.get("track", []), request)


if __name__ == "__main__":
    if "--worker" not in sys.argv:
        sys.exit(2)
    main()
