// The official MCP client against the editor's MCP server. Standard input holds the endpoint on
// its first line (never the command line: it carries the server's token), then one tool call per
// line as {"name": ..., "arguments": {...}}. Prints one JSON line: the protocol version agreed,
// the one the client asked for, the server's name, the listed tool names and every call's result.
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
import { LATEST_PROTOCOL_VERSION } from '@modelcontextprotocol/sdk/types.js';

let input = '';
for await (const chunk of process.stdin)
    input += chunk;
const [endpoint, ...calls] = input.split('\n').filter((line) => line.trim().length > 0);

const client = new Client({ name: 'tesk-test-client', version: '1.0.0' });
const transport = new StreamableHTTPClientTransport(new URL(endpoint));
await client.connect(transport);
const listed = await client.listTools();
const results = [];
for (const call of calls)
    results.push(await client.callTool(JSON.parse(call)));
process.stdout.write(JSON.stringify({
    protocolVersion: transport.protocolVersion,
    requested: LATEST_PROTOCOL_VERSION,
    server: client.getServerVersion(),
    tools: listed.tools.map((tool) => tool.name),
    results,
}) + '\n');
await client.close();
