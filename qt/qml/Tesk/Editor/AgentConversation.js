.pragma library

// The agent conversation as the panel shows it: turns of one request each, their live rows while
// the request runs, the keys of their collapsible sections, and the assistant's Markdown made
// safe to hand to a rich text view.

function isCall(message) {
    return message.role === "tool" || message.role === "command"
}

// Turns of the conversation: every user request opens one; what precedes the first request stands
// in groups of its own. A finished turn's last assistant or error message is its receipt; an
// unfinished turn lists single rows and bursts of consecutive tool calls and commands.
function groupMessages(messages) {
    var groups = []
    var current = null
    var list = messages || []
    for (var i = 0; i < list.length; ++i) {
        var message = list[i]
        if (message.role === "user") {
            current = { user: message, steps: [], key: groups.length, messageIndex: i }
            groups.push(current)
        } else if (current) {
            current.steps.push(message)
        } else {
            groups.push({ user: null, steps: [message], key: groups.length })
        }
    }
    for (var g = 0; g < groups.length; ++g) {
        var group = groups[g]
        group.receipt = null
        group.liveRows = []
        if (group.user && Number(group.user.finishedAt)) {
            var last = group.steps.length > 0 ? group.steps[group.steps.length - 1] : null
            if (last && (last.role === "assistant" || last.role === "error"))
                group.receipt = group.steps.pop()
            continue
        }
        var burst = null
        for (var s = 0; s < group.steps.length; ++s) {
            var step = group.steps[s]
            if (isCall(step)) {
                if (!burst) {
                    burst = { index: s, calls: [], hasTool: false, hasCommand: false }
                    group.liveRows.push(burst)
                }
                burst.calls.push(step)
                if (step.role === "tool")
                    burst.hasTool = true
                else
                    burst.hasCommand = true
            } else {
                burst = null
                group.liveRows.push({ index: s, row: step })
            }
        }
    }
    return groups
}

function finished(group) {
    return !!group && !!group.user && !!Number(group.user.finishedAt)
}

function turnKey(session, group) {
    var at = group.user ? Number(group.user.at) : 0
    return session + "/" + (at ? String(at) : "history") + "-" + group.key
}

function elapsedKey(turn) {
    return turn + "/elapsed"
}

function liveKey(turn, row) {
    return turn + "/live-" + row.index
}

function elapsedSeconds(user) {
    var seconds = Math.round((Number(user.finishedAt) - Number(user.at)) / 1000)
    return isNaN(seconds) ? 0 : Math.max(0, seconds)
}

// The part of a tool or command line before its first ":".
function callName(call) {
    var text = String(call.text || "")
    var colon = text.indexOf(":")
    return colon >= 0 ? text.slice(0, colon) : text
}

function callNames(burst) {
    return burst.calls.map(callName)
}

// The longest line is the one with the most characters.
function longestLine(text) {
    var lines = String(text || "").split("\n")
    var longest = ""
    for (var i = 0; i < lines.length; ++i) {
        if (lines[i].length > longest.length)
            longest = lines[i]
    }
    return longest
}

// Keeps `<` and `![` from ever starting markup in Qt's Markdown reader, in code or not: a word
// joiner between the characters shows nothing, but no tag, autolink or image begins there.
var joiner = "\u2060"

function defuse(text) {
    return inert(text).replace(/!\[/g, "!" + joiner + "[")
}

// Outside text for a view that guesses its format (menu items, tooltips): shown as plain text,
// as no tag begins in it.
function inert(text) {
    return String(text === undefined || text === null ? "" : text).replace(/</g, "<" + joiner)
}

// Index of the bracket that closes the one at `open`, honouring nesting and backslash escapes;
// -1 when it stays open.
function closing(text, open, opener, closer) {
    var depth = 0
    for (var i = open; i < text.length; ++i) {
        var c = text.charAt(i)
        if (c === "\\") {
            ++i
        } else if (c === opener) {
            ++depth
        } else if (c === closer) {
            if (--depth === 0)
                return i
        }
    }
    return -1
}

// One line of prose with its images turned into their alt texts; code spans on the line stay.
function imagesToAlt(line) {
    var out = ""
    var i = 0
    while (i < line.length) {
        var c = line.charAt(i)
        if (c === "\\") {
            out += line.substr(i, 2)
            i += 2
            continue
        }
        if (c === "`") {
            var run = /^`+/.exec(line.slice(i))[0]
            var rest = line.slice(i + run.length)
            var match = new RegExp("(^|[^`])" + run + "(?!`)").exec(rest)
            if (match) {
                var end = i + run.length + match.index + match[1].length + run.length
                out += line.slice(i, end)
                i = end
            } else {
                out += run
                i += run.length
            }
            continue
        }
        if (c === "!" && line.charAt(i + 1) === "[") {
            var altEnd = closing(line, i + 1, "[", "]")
            if (altEnd >= 0) {
                var alt = imagesToAlt(line.slice(i + 2, altEnd))
                var next = altEnd + 1
                if (line.charAt(next) === "(") {
                    var target = closing(line, next, "(", ")")
                    next = target >= 0 ? target + 1 : next
                } else if (line.charAt(next) === "[") {
                    var label = closing(line, next, "[", "]")
                    next = label >= 0 ? label + 1 : next
                }
                out += alt
                i = next
                continue
            }
        }
        out += c
        ++i
    }
    return out
}

// The fence open after `line`, given the one open before it (null for none), and whether the
// line is code: inside a fenced block or one of its fences.
function fenceAfter(fence, line) {
    if (fence) {
        var close = /^ {0,3}(`+|~+)[ \t]*$/.exec(line)
        var closes = close && close[1].charAt(0) === fence.charAt(0) && close[1].length >= fence.length
        return { fence: closes ? null : fence, code: true }
    }
    var open = /^ {0,3}(`{3,}|~{3,})(.*)$/.exec(line)
    if (open && !(open[1].charAt(0) === "`" && open[2].indexOf("`") >= 0))
        return { fence: open[1], code: true }
    return { fence: null, code: false }
}

function normalized(text) {
    var source = String(text || "")
    return source.indexOf("\r") >= 0 ? source.replace(/\r\n?/g, "\n") : source
}

function lines(text) {
    return normalized(text).split("\n")
}

// The assistant's Markdown for a rich text view that must fetch nothing: every image becomes its
// alt text and raw HTML shows as the text it is. Links stay links, which open only when clicked.
function safeMarkdown(text) {
    var list = lines(text)
    var fence = null
    for (var i = 0; i < list.length; ++i) {
        var state = fenceAfter(fence, list[i])
        fence = state.fence
        var line = !state.code && list[i].indexOf("![") >= 0 ? imagesToAlt(list[i]) : list[i]
        list[i] = defuse(line)
    }
    return list.join("\n")
}

// An answer in blocks split at blank lines outside fenced code, each made safe on its own, with
// where each starts in the answer: a view lays out again only the block that grows. `previous`,
// the blocks of an earlier text, is reused while the text only grew, from its last block on.
function markdownBlocks(text, previous) {
    var source = normalized(text)
    var blocks = []
    var from = 0
    if (previous && previous.blocks.length > 0 && source.startsWith(previous.source)) {
        blocks = previous.blocks.slice(0, previous.blocks.length - 1)
        from = previous.blocks[previous.blocks.length - 1].start
    }
    var fence = null
    var start = -1
    var block = []
    var position = from
    var list = source.slice(from).split("\n")
    for (var i = 0; i < list.length; ++i) {
        var state = fenceAfter(fence, list[i])
        fence = state.fence
        if (!state.code && list[i].trim().length === 0) {
            if (block.length > 0)
                blocks.push({ start: start, text: safeMarkdown(block.join("\n")) })
            block = []
        } else {
            if (block.length === 0)
                start = position
            block.push(list[i])
        }
        position += list[i].length + 1
    }
    if (block.length > 0)
        blocks.push({ start: start, text: safeMarkdown(block.join("\n")) })
    return { source: source, blocks: blocks }
}

// Index of the first message that differs between two conversations, or the shorter one's length;
// the messages before `from`, when given, are known to be the same.
function firstChange(before, after, from) {
    var count = Math.min(before.length, after.length)
    for (var i = Math.min(from || 0, count); i < count; ++i) {
        var a = before[i]
        var b = after[i]
        if (a.role !== b.role || a.text !== b.text || a.at !== b.at || a.finishedAt !== b.finishedAt || a.id !== b.id)
            return i
    }
    return count
}

// Index of a group's first message.
function groupStart(group) {
    return group.user ? group.messageIndex : group.key
}

// How many of `groups` (the turns of an earlier conversation) stay as they are when the messages
// from `changed` on differ: those that end before it, up to a turn that starts before it too.
function unchangedGroups(groups, changed) {
    var keep = 0
    while (keep + 1 < groups.length && groupStart(groups[keep + 1]) < changed)
        ++keep
    return keep
}

// The turns of `messages`, reusing the first `keep` of `groups`, which the messages from the
// first changed one on leave as they were: only the rest is grouped anew.
function regroup(groups, keep, messages) {
    if (keep === 0)
        return groupMessages(messages)
    var start = groupStart(groups[keep])
    var tail = groupMessages(messages.slice(start))
    for (var i = 0; i < tail.length; ++i) {
        tail[i].key += keep
        if (tail[i].user)
            tail[i].messageIndex += start
    }
    return groups.slice(0, keep).concat(tail)
}

// A link the user clicked in an answer: only web addresses leave the editor.
function openable(link) {
    return /^https?:\/\//i.test(String(link))
}
