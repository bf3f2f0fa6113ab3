// Each tool answers --help with its usage on standard output and status 0, and an option it does
// not know with a line naming it and the usage on standard error, status 2.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { here } from './helpers.js';

const tools = ['match.js', 'gauntlet.js', 'suite.js'];

function run(tool, args) {
    return spawnSync('node', [path.join(here, '..', tool), ...args], {
        encoding: 'utf8',
        timeout: 30000,
    });
}

test('--help: the usage on standard output, status 0', () => {
    for (const tool of tools) {
        const answer = run(tool, ['--help']);
        assert.equal(answer.status, 0, tool);
        assert.ok(answer.stdout.startsWith(`usage: node ${tool} `), `${tool}: ${answer.stdout}`);
        assert.match(answer.stdout, /^ {2}--help\s+print this help$/m, tool);
        assert.equal(answer.stderr, '', tool);
    }
});

test('an unknown option: named, then the usage on standard error, status 2', () => {
    for (const tool of tools) {
        const answer = run(tool, ['--bogus']);
        assert.equal(answer.status, 2, tool);
        assert.match(answer.stderr, /--bogus/, tool);
        assert.match(answer.stderr, new RegExp(`^usage: node ${tool} `, 'm'), tool);
        assert.equal(answer.stdout, '', tool);
    }
});
