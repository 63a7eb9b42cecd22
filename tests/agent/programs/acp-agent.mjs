// A stand-in ACP agent for the WorkBuddy provider's tests, built on the official Agent Client
// Protocol library. It answers the handshake and the session, reads the MCP configuration file
// named after "--mcp-config", calls the editor's tools through the official MCP client, streams
// answer chunks, asks for a permission, sends a request the editor does not support and honours
// "session/cancel".
//   FAKE_ACP_LOG       file that receives one JSON line per event: {"args", "cwd", "config",
//                      "configMode"} first, then {"request": method, "params"} (with "id" for the
//                      methods the library does not know), {"permission"},
//                      {"unsupported"}, {"tool", "result"} and {"cancelled"}
//   FAKE_ACP_SCENARIO  JSON: "session" (the session/new result, default a session "s-1" with two
//                      models), "errors" ({method: message}: that request fails with it),
//                      "tools" ([{name, arguments}] to call per prompt), "chunks" (texts),
//                      "waitForCancel" (a prompt ends only when cancelled), "otherSession"
//                      (also send an update for another session), "exitOn" (a method whose
//                      request ends the agent)
import * as acp from '@agentclientprotocol/sdk';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import fs from 'node:fs';
import { Readable, Writable } from 'node:stream';

const log = (entry) => {
    if (process.env.FAKE_ACP_LOG)
        fs.appendFileSync(process.env.FAKE_ACP_LOG, JSON.stringify(entry) + '\n');
};
const scenario = JSON.parse(process.env.FAKE_ACP_SCENARIO || '{}');
const args = process.argv.slice(2);
const configPath = args[args.indexOf('--mcp-config') + 1];
const configText = fs.readFileSync(configPath, 'utf8');
log({ args, cwd: process.cwd(), config: JSON.parse(configText), configMode: fs.statSync(configPath).mode & 0o777 });

const session = scenario.session ?? {
    sessionId: 's-1',
    models: { currentModelId: 'm-a', availableModels: [{ modelId: 'm-a', name: 'A' }, { modelId: 'm-b', name: 'B' }] },
};
const fails = (method) => {
    if (scenario.exitOn === method)
        process.exit(0);
    const message = scenario.errors?.[method];
    if (message)
        throw new acp.RequestError(-32000, message);
};
let cancel = null;

const app = acp.agent({ name: 'tesk-test-acp-agent' })
    .onRequest('initialize', ({ params }) => {
        log({ request: 'initialize', params });
        fails('initialize');
        return { protocolVersion: 1, agentCapabilities: {} };
    })
    .onRequest('session/new', ({ params }) => {
        log({ request: 'session/new', params });
        fails('session/new');
        return session;
    })
    .onRequest('session/prompt', async ({ params, client }) => {
        log({ request: 'session/prompt', params });
        fails('session/prompt');
        const cancelled = new Promise((done) => { cancel = done; });
        const update = (sessionId, text, meta) => client.notify('session/update', {
            sessionId,
            update: { sessionUpdate: 'agent_message_chunk', content: { type: 'text', text }, ...(meta ? { _meta: meta } : {}) },
        });
        if (scenario.otherSession)
            await update('other', 'not for you', { accountUsage: { remaining: 1, unit: 'other' } });
        const tools = scenario.tools ?? [];
        if (tools.length > 0) {
            const mcp = new Client({ name: 'tesk-test-acp-agent', version: '1.0.0' });
            await mcp.connect(new StreamableHTTPClientTransport(new URL(JSON.parse(configText).mcpServers.tesk.url)));
            for (const tool of tools)
                log({ tool: tool.name, result: await mcp.callTool(tool) });
            await mcp.close();
        }
        for (const [index, text] of (scenario.chunks ?? []).entries())
            await update(params.sessionId, text, index === 0 ? { accountUsage: { remaining: 40, unit: 'credits' } } : null);
        try {
            log({ permission: await client.request('session/request_permission', {
                sessionId: params.sessionId,
                toolCall: { toolCallId: 'call-1', title: 'Edit a file', kind: 'edit' },
                options: [{ optionId: 'allow', name: 'Allow', kind: 'allow_once' }],
            }) });
        } catch (error) {
            log({ permission: { code: error.code, message: error.message } });
        }
        try {
            await client.request('fs/read_text_file', { sessionId: params.sessionId, path: '/etc/hostname' });
            log({ unsupported: 'answered' });
        } catch (error) {
            log({ unsupported: { code: error.code, message: error.message } });
        }
        if (scenario.waitForCancel) {
            await cancelled;
            log({ cancelled: true });
            return { stopReason: 'cancelled' };
        }
        return { stopReason: 'end_turn' };
    })
    .onNotification('session/cancel', () => {
        if (cancel)
            cancel();
    })
    .onRequest('*', ({ method, params, requestId }) => {
        log({ request: method, params, id: requestId });
        fails(method);
        return {};
    });

app.connect(acp.ndJsonStream(Writable.toWeb(process.stdout), Readable.toWeb(process.stdin)));
