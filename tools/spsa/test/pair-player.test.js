import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseClock } from '../../match/lib/time-control.js';
import { PairPlayer } from '../lib/pair-player.js';

const here = path.dirname(fileURLToPath(import.meta.url));
const fakeEngine = path.join(here, '../../match/test/fake-engine.js');

const SETTINGS = {
    control: parseClock('10+0.1'),
    graceMs: 25,
    maxMoves: 3,
    handshakeMs: 5000,
    hangMs: 60000,
};

// A player whose plus and minus engines are the fake engine in these modes; each writes the
// lines it reads to its own transcript.
function player(plusMode, minusMode) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'spsa-pair-'));
    const transcripts = ['plus', 'minus'].map((side) => path.join(dir, `${side}.txt`));
    const commands = [plusMode, minusMode].map(
        (mode, i) => `env FAKE_TRANSCRIPT=${transcripts[i]} node ${fakeEngine} ${mode}`,
    );
    const pairPlayer = new PairPlayer({
        engine: { command: commands[0], dir },
        fixedOptions: [['Hash', '8']],
        settings: SETTINGS,
    });
    pairPlayer.engines[1].command = commands[1];
    const read = (i) => fs.readFileSync(transcripts[i], 'utf8');
    return { pairPlayer, read };
}

test('each engine plays a pair with its own values, set anew before every pair', async () => {
    const { pairPlayer, read } = player('fine', 'fine');
    try {
        const first = await pairPlayer.playPair({ MARGIN: 90 }, { MARGIN: 70 });
        assert.equal(first.result, 0);
        assert.deepEqual(
            first.games.map((game) => [game.plusSide, game.result]),
            [
                ['white', '1/2-1/2'],
                ['black', '1/2-1/2'],
            ],
        );
        await pairPlayer.playPair({ MARGIN: 71 }, { MARGIN: 89 });
    } finally {
        await pairPlayer.stop();
    }
    const settings = (text) => text.split('\n').filter((line) => line.startsWith('setoption'));
    assert.deepEqual(settings(read(0)), [
        'setoption name Hash value 8',
        'setoption name MARGIN value 90',
        'setoption name MARGIN value 71',
    ]);
    assert.deepEqual(settings(read(1)), [
        'setoption name Hash value 8',
        'setoption name MARGIN value 70',
        'setoption name MARGIN value 89',
    ]);
});

test("the result is the plus engine's points minus the minus engine's", async () => {
    for (const [plusMode, minusMode, expected] of [
        ['fine', 'crash', 2],
        ['crash', 'fine', -2],
    ]) {
        const { pairPlayer } = player(plusMode, minusMode);
        try {
            const { result } = await pairPlayer.playPair({ MARGIN: 1 }, { MARGIN: 2 });
            assert.equal(result, expected);
            assert.equal(pairPlayer.forfeits, 2);
        } finally {
            await pairPlayer.stop();
        }
    }
});
