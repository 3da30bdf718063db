// The page's reading of the exam link's messages and its clock offset, with
// the cases the desktop's tests run too, and what a screen shows of a
// state: node's test runner, no browser.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const P = require('../../web/exam_protocol.js');

const now = 1.8e12;
const bytes = (object) => new TextEncoder().encode(JSON.stringify(object));

// The link's shared cases (exam_link/link_rules.json), which the desktop's
// message tests run too: the page takes what a desktop room takes, refuses
// what it refuses, for the same reason. The page reads states and the
// office's answers, and names; a room's status it only writes.
const rulesFile = path.join(__dirname, '../../exam_link/link_rules.json');
const shared = JSON.parse(fs.readFileSync(rulesFile, 'utf8'));

function caseBytes(c) {
    if (c.text !== undefined) return new TextEncoder().encode(c.text);
    if (c.bytes !== undefined) return new Uint8Array(c.bytes);
    return bytes(c.pad === undefined ? c.message : { ...c.message, pad: 'x'.repeat(c.pad) });
}

test('the page runs on the rules the desktop timers are built with', () => {
    const { cases, about, ...rules } = shared;
    assert.deepEqual(P.rules, rules, 'web/link_rules.js is not made from exam_link/link_rules.json: build, then commit it');
});

test('the link\'s shared cases: what a desktop room reads or refuses, the page reads or refuses', () => {
    const decoders = {
        state: (c) => P.decodeState(caseBytes(c)),
        answer: (c) => P.decodeAnswer(caseBytes(c)),
    };
    let run = 0;
    for (const c of shared.cases) {
        if (c.kind === 'name') {
            assert.equal(P.isLevel(c.text), c.valid, c.name);
        } else if (c.kind === 'status') {
            continue;
        } else {
            assert.ok(decoders[c.kind], `${c.name}: a case of an unknown kind ${c.kind}`);
            const { value, reason } = decoders[c.kind](c);
            if (c.refused !== undefined) {
                assert.equal(value, undefined, `${c.name}: taken`);
                assert.ok(reason.includes(c.refused), `${c.name}: "${reason}" does not say "${c.refused}"`);
            } else if (c.kind === 'state') {
                assert.ok(value, `${c.name}: ${reason}`);
                assert.deepEqual(value, { ...c.reads, details: c.reads.details ?? null }, c.name);
            } else {
                assert.deepEqual(value, c.reads, `${c.name}: ${reason}`);
            }
        }
        run++;
    }
    assert.ok(run > 70, `${run} cases run`);
});

test('each paper\'s finishes from the run\'s start', () => {
    const details = { title: '', centre: '', papers: [{ title: 'Paper 1', minutes: 90 }, { title: 'Paper 2', minutes: 105 }], extra: [25] };
    const start = now - 600000;
    assert.deepEqual(P.finishes(details, 105, start).map((p) => [p.title, p.at.map((f) => [f.percent, (f.atMs - start) / 1000])]),
        [['Paper 1', [[0, 5400], [25, 6750]]], ['Paper 2', [[0, 6300], [25, 7875]]]]);
    // Rounded up to the whole second: 7 minutes with 33 % is 558.6 s.
    assert.equal(P.finishes({ papers: [], extra: [33] }, 7, 0)[0].at[1].atMs, 559000);
});

test('a probe as the office reads it', () => {
    assert.deepEqual(JSON.parse(P.encodeProbe(41, now)), { v: 1, id: 41, t1: now });
});

test('the offset from samples, as the desktop room takes it', () => {
    const rows = [
        ['one symmetric sample, lead 7 s ahead', [[1000, 8010, 8011, 1021]], 7000, 20],
        ['lead 4.5 s behind', [[10000, 5505, 5505, 10010]], -4500, 10],
        ['shortest round trip wins over later, slower ones', [[0, 7002, 7002, 4], [100, 7150, 7150, 300], [400, 7500, 7500, 1000]], 7000, 4],
        ['impossible samples are dropped', [[0, 7010, 7010, 20], [50, 9000, 8000, 60], [100, 7000, 7000, 90]], 7000, 20],
        ['one odd answer moves nothing', [[0, 7005, 7005, 10], [100, 60100, 60100, 110]], 7000, 10],
        ['a second answer that agrees confirms the new clock', [[0, 7005, 7005, 10], [100, 60100, 60100, 110], [200, 60210, 60210, 220]], 59995, 10],
        ['a trip over 10 s says nothing', [[0, 7005, 7005, 10], [100, 9000, 9000, 10200]], 7000, 10],
    ];
    for (const [name, samples, offset, roundTrip] of rows) {
        const estimator = new P.ClockOffsetEstimator();
        for (const s of samples) estimator.addSample(...s);
        assert.deepEqual(estimator.estimate(), { offset, roundTrip }, name);
    }
    const estimator = new P.ClockOffsetEstimator();
    assert.equal(estimator.addSample(100, 9000, 9000, 50), false, 'an answer before its request');
    assert.equal(estimator.addSample(0, 367 * 86400000, 367 * 86400000, 10), false, 'an offset beyond a year');
    assert.equal(estimator.estimate(), null);
});

test('what a screen shows of a state, and when its second changes', () => {
    const run = { phase: 'running', minutes: 30, endsAt: now + 1800000 };
    const rows = [
        // [name, state, offset (office minus screen), screen's now, counter, phase, next change]
        ['a run just started', run, 0, now, 1800, 'running', now + 1000],
        ['a second starts on the office\'s boundary', run, 0, now + 1000, 1799, 'running', now + 2000],
        ['1 ms before it, the second before', run, 0, now + 999, 1800, 'running', now + 1000],
        ['a screen 5 minutes ahead counts the office\'s second', run, -300000, now + 300000 + 1500, 1799, 'running', now + 300000 + 2000],
        ['a screen whose offset errs late never shows more than the setting', run, 0, now - 3, 1800, 'running', now + 1000],
        ['a run past its end is over', run, 0, now + 1800000, 0, 'ended', null],
        ['paused with 1 ms left shows 1 s', { phase: 'paused', minutes: 5, msLeft: 1 }, 0, now, 1, 'paused', null],
        ['paused with 299.5 s left shows 300 s', { phase: 'paused', minutes: 5, msLeft: 299500 }, 0, now, 300, 'paused', null],
        ['paused with nothing left is over', { phase: 'paused', minutes: 5, msLeft: 0 }, 0, now, 0, 'ended', null],
        ['set shows the minutes', { phase: 'set', minutes: 180 }, 0, now, 10800, 'set', null],
        ['ended is zero whatever the clocks', { phase: 'ended', minutes: 60 }, 99999, now, 0, 'ended', null],
    ];
    for (const [name, state, offset, at, counter, phase, next] of rows)
        assert.deepEqual(P.shownAt(state, offset, at), { counter, phase, nextChangeMs: next }, name);
    assert.equal(P.clockText(10800), '03:00:00');
    assert.equal(P.clockText(3599), '00:59:59');
});

test('the colours and the sounds of the desktop window', () => {
    const colours = [[3600, 'running', 'normal'], [901, 'running', 'normal'], [900, 'running', 'warning'],
        [301, 'paused', 'warning'], [300, 'running', 'alarm'], [0, 'ended', 'alarm'], [300, 'set', 'normal']];
    for (const [counter, phase, expected] of colours) assert.equal(P.colours(counter, phase), expected, `${counter} ${phase}`);
    const sounds = [
        ['901 to 900: one', 901, 900, 1], ['301 to 300: one', 301, 300, 1], ['1 to 0: five', 1, 0, 5],
        ['902 to 900, a second skipped: one', 902, 900, 1], ['900 to 899: none', 900, 899, 0],
        ['joined at 900: none', null, 900, 0], ['a jump from 1000 to 900: none', 1000, 900, 0],
        ['a jump to 0: none', 40, 0, 0], ['counting up after a RESUME: none', 299, 300, 0],
    ];
    for (const [name, before, after, count] of sounds) assert.equal(P.soundsCrossing(before, after), count, name);
});
