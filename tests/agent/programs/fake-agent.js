// A stand-in for an agent CLI. Records its arguments, working folder and
// standard input, and plays a script of output lines.
//   FAKE_AGENT_LOG     file that receives {"args":[...],"cwd":...} then every input chunk
//   FAKE_AGENT_SCRIPT  file of lines to play; a line starting with "@" is a directive:
//                      "@wait MS", "@exit CODE", "@bytes N" (N bytes without a line feed),
//                      "@raw TEXT" (TEXT without a line feed), "@child" (starts a long sleep, its
//                      id logged as {"child":PID}), "@until METHOD" (waits until it has read one
//                      more input line of that method than earlier "@until"s took; replies can
//                      then name the request's fixed id); other lines are printed as they are.
'use strict';
const fs = require('fs');

const log = process.env.FAKE_AGENT_LOG;
if (log)
    fs.writeFileSync(log, JSON.stringify({args: process.argv.slice(1), cwd: process.cwd()}) + '\n');
// How many input lines of each method arrived, and who waits for one.
const seen = new Map();
const taken = new Map();
let waiting = null;
let pending = '';
process.stdin.on('data', (chunk) => {
    if (log)
        fs.appendFileSync(log, chunk);
    pending += chunk.toString('utf8');
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 1);
        try {
            const method = JSON.parse(line).method;
            if (typeof method === 'string')
                seen.set(method, (seen.get(method) || 0) + 1);
        } catch (error) {
        }
    }
    if (waiting)
        waiting();
});
const until = (method) => new Promise((done) => {
    const check = () => {
        if ((seen.get(method) || 0) > (taken.get(method) || 0)) {
            taken.set(method, (taken.get(method) || 0) + 1);
            waiting = null;
            done();
        }
    };
    waiting = check;
    check();
});

const script = process.env.FAKE_AGENT_SCRIPT ? fs.readFileSync(process.env.FAKE_AGENT_SCRIPT, 'utf8').split('\n') : [];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const write = (text) => new Promise((done) => process.stdout.write(text, done));

(async () => {
    for (const line of script) {
        if (line.startsWith('@wait '))
            await sleep(Number(line.slice(6)));
        else if (line.startsWith('@exit '))
            process.exit(Number(line.slice(6)));
        else if (line.startsWith('@bytes '))
            await write('x'.repeat(Number(line.slice(7))));
        else if (line.startsWith('@until '))
            await until(line.slice(7));
        else if (line.startsWith('@raw '))
            await write(line.slice(5));
        else if (line === '@child') {
            // A program of its own, as a CLI starts tools; its id goes to the log.
            const child = require('child_process').spawn('sleep', ['600'], {stdio: 'ignore'});
            if (log)
                fs.appendFileSync(log, JSON.stringify({child: child.pid}) + '\n');
        }
        else if (line.length > 0)
            await write(line + '\n');
    }
    // Stays until it is killed or its input ends.
    process.stdin.on('end', () => process.exit(0));
})();
