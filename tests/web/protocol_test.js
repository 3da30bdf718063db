// The page's reading of the exam link's messages and its clock offset, with
// the desktop's own cases (tests/exam/message_test.cpp), and what a screen
// shows of a state: node's test runner, no browser.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const P = require('../../web/exam_protocol.js');

const now = 1.8e12;
const running = { v: 1, state: 'running', minutes: 90, seq: 7, sentAt: now, endsAt: now + 30 * 60000, lead: 12345 };
const bytes = (object) => new TextEncoder().encode(JSON.stringify(object));
const gone = Symbol('gone');
function with_(key, value) {
    const changed = { ...running };
    if (value === gone) delete changed[key]; else changed[key] = value;
    return bytes(changed);
}

test('a good state is read with every field', () => {
    const rows = [
        ['set 1 minute', { v: 1, state: 'set', minutes: 1, seq: 1, sentAt: now }],
        ['running 180 minutes, ends in 180', { v: 1, state: 'running', minutes: 180, seq: 2, sentAt: now, endsAt: now + 180 * 60000 }],
        ['running, ended a second ago', { v: 1, state: 'running', minutes: 30, seq: 3, sentAt: now, endsAt: now - 1000 }],
        ['paused with 1 ms left', { v: 1, state: 'paused', minutes: 5, seq: 4, sentAt: now, msLeft: 1 }],
        ['paused with all left', { v: 1, state: 'paused', minutes: 5, seq: 5, sentAt: now, msLeft: 5 * 60000 }],
        ['ended, from an office that names itself and takes over', { v: 1, state: 'ended', minutes: 60, seq: 6, sentAt: now, lead: 2 ** 53 - 1, takeover: true }],
    ];
    for (const [name, message] of rows) {
        const { value, reason } = P.decodeState(bytes(message));
        assert.ok(value, `${name}: ${reason}`);
        assert.deepEqual(value, {
            phase: message.state, minutes: message.minutes, seq: message.seq, sentAt: message.sentAt,
            endsAt: message.endsAt ?? 0, msLeft: message.msLeft ?? 0, lead: message.lead ?? 0,
            takeover: message.takeover ?? false, details: null }, name);
    }
});

test('the exam\'s details are read as the desktop rooms read them; bad ones leave none, the run followed', () => {
    const good = { title: 'Mathematics', centre: '12345', papers: [{ title: 'Paper 1', minutes: 90 }, { title: 'Paper 2', minutes: 105 }], extra: [25, 50] };
    assert.deepEqual(P.decodeState(with_('details', good)).value.details, good);
    assert.deepEqual(P.decodeState(with_('details', { title: 'Only a title' })).value.details,
        { title: 'Only a title', centre: '', papers: [], extra: [] });
    const rows = [
        ['seven papers', { papers: Array.from({ length: 7 }, () => ({ title: 'P', minutes: 10 })) }],
        ['a paper of 301 minutes', { papers: [{ title: 'P', minutes: 301 }] }],
        ['a paper of 1.5 minutes', { papers: [{ title: 'P', minutes: 1.5 }] }],
        ['a title of 81 characters', { title: 'x'.repeat(81) }],
        ['a title that is a number', { title: 7 }],
        ['extra time 0 %', { extra: [0] }],
        ['the same extra time twice', { extra: [25, 25] }],
        ['five extra times', { extra: [10, 20, 30, 40, 50] }],
        ['a list for details', [1, 2]],
        ['nothing in them', {}],
    ];
    for (const [name, details] of rows) {
        const { value, reason } = P.decodeState(with_('details', details));
        assert.ok(value, `${name}: the run refused (${reason})`);
        assert.equal(value.details, null, name);
    }
});

test('each paper\'s finishes from the run\'s start; a pause moves the start on', () => {
    const details = { title: '', centre: '', papers: [{ title: 'Paper 1', minutes: 90 }, { title: 'Paper 2', minutes: 105 }], extra: [25] };
    const start = now - 600000;
    assert.deepEqual(P.finishes(details, 105, start).map((p) => [p.title, p.at.map((f) => [f.percent, (f.atMs - start) / 1000])]),
        [['Paper 1', [[0, 5400], [25, 6750]]], ['Paper 2', [[0, 6300], [25, 7875]]]]);
    // Rounded up to the whole second: 7 minutes with 33 % is 558.6 s.
    assert.equal(P.finishes({ papers: [], extra: [33] }, 7, 0)[0].at[1].atMs, 559000);
    assert.equal(P.runStartMs({ phase: 'running', minutes: 105, endsAt: now + 95 * 60000 }, now), now - 10 * 60000);
    const paused = { phase: 'paused', minutes: 105, msLeft: 95 * 60000 };
    assert.equal(P.runStartMs(paused, now + 7 * 60000) - P.runStartMs(paused, now), 7 * 60000, 'seven minutes paused');
    assert.equal(P.runStartMs({ phase: 'set', minutes: 30 }, now), null);
});

test('a bad state is refused with its reason', () => {
    const far = 200 * 60000;
    const rows = [
        ['not JSON', new TextEncoder().encode('hello'), 'not JSON'],
        ['empty', new Uint8Array(0), 'not JSON'],
        ['random bytes', new Uint8Array([0, 0xff, 0x7b, 0x13, 0x22]), 'not JSON'],
        ['an array', bytes([1, 2, 3]), 'not a JSON object'],
        ['null', bytes(null), 'not a JSON object'],
        ['cut short', with_('v', 1).slice(0, -1), 'not JSON'],
        ['huge', with_('pad', 'x'.repeat(5000)), 'more than 4096'],
        ['no version', with_('v', gone), "missing field 'v'"],
        ['unknown version', with_('v', 2), 'unknown format version 2'],
        ['version as text', with_('v', '1'), "'v' has the wrong type"],
        ['no state', with_('state', gone), "missing field 'state'"],
        ['unknown state', with_('state', 'sprinting'), 'unknown state'],
        ['state as number', with_('state', 3), "'state' has the wrong type"],
        ['minutes 0', with_('minutes', 0), 'minutes 0 outside'],
        ['minutes 181', with_('minutes', 181), 'minutes 181 outside'],
        ['minutes as text', with_('minutes', '90'), 'wrong type'],
        ['minutes not whole', with_('minutes', 90.5), 'not an integer'],
        ['minutes null', with_('minutes', null), 'wrong type'],
        ['minutes as object', with_('minutes', { m: 90 }), 'wrong type'],
        ['no end time', with_('endsAt', gone), "missing field 'endsAt'"],
        ['end time far future', with_('endsAt', now + far), 'further from its sending than the 90'],
        ['end time far past', with_('endsAt', now - far), 'before it was sent'],
        ['end time beyond the minutes set', with_('endsAt', now + 92 * 60000), 'further from its sending than the 90'],
        ['lead as text', with_('lead', 'x'), "'lead' has the wrong type"],
        ['lead beyond an exact number', with_('lead', 2 ** 53), "'lead' is not an integer"],
        ['end time 1e300', with_('endsAt', 1e300), 'not an integer'],
        ['no sequence', with_('seq', gone), "missing field 'seq'"],
        ['sequence as text', with_('seq', '7'), 'wrong type'],
        ['no send time', with_('sentAt', gone), "missing field 'sentAt'"],
        ['pause without time left', with_('state', 'paused'), "missing field 'msLeft'"],
        ['pause with more left than set', bytes({ ...running, state: 'paused', msLeft: 90 * 60000 + 1 }), 'outside the 90 minutes'],
        ['pause with negative time left', bytes({ ...running, state: 'paused', msLeft: -1 }), 'outside the 90 minutes'],
    ];
    for (const [name, message, reason] of rows) {
        const decoded = P.decodeState(message);
        assert.equal(decoded.value, undefined, `${name}: taken`);
        assert.ok(decoded.reason.includes(reason), `${name}: "${decoded.reason}" does not say "${reason}"`);
    }
});

test('an answer to a probe needs its id, t1, t2, t3 as integers', () => {
    const good = { v: 1, id: 41, t1: now, t2: now + 5, t3: now + 6, lead: 9 };
    assert.deepEqual(P.decodeAnswer(bytes(good)).value, { id: 41, t1: now, t2: now + 5, t3: now + 6, lead: 9 });
    for (const key of ['id', 't1', 't2', 't3'])
        assert.match(P.decodeAnswer(bytes({ ...good, [key]: undefined })).reason, new RegExp(`missing field '${key}'`));
    assert.match(P.decodeAnswer(bytes({ ...good, t2: 1.5 })).reason, /'t2' is not an integer/);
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

test('names that are one topic level', () => {
    for (const good of ['maths', 'room12', 'hall-b', 'web-0a1b2c', 'x'.repeat(64), 'Prüfung'])
        assert.ok(P.isLevel(good), good);
    for (const bad of ['', 'a/b', 'a+', '#', 'tab\there', 'x'.repeat(65), 'c1\u0085', null])
        assert.ok(!P.isLevel(bad), JSON.stringify(bad));
});
