// The page's side of the exam link by the desktop room's rules
// (exam_link/session.cpp), driven with one fake time for its clock and its
// timers and a fake broker that records what it publishes.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { RoomLink } = require('../../web/room_link.js');

const exam = 'maths';
const stateTopic = 'talvenor/maths/state';
const pongTopic = 'talvenor/maths/rooms/room12/pong';

// A clock and the timers it drives, fired in time order.
class FakeTime {
    constructor() { this.now = 1.8e12; this.timers = new Set(); }
    timer(fire, singleShot) {
        const time = this;
        const t = { at: null, every: 0, start(ms) { t.at = time.now + ms; t.every = ms; time.timers.add(t); },
            stop() { time.timers.delete(t); t.at = null; }, get active() { return t.at !== null; } };
        t.fire = () => { if (singleShot) t.stop(); else t.at += t.every; fire(); };
        return t;
    }
    advance(ms) {
        const end = this.now + ms;
        for (;;) {
            const next = [...this.timers].sort((a, b) => a.at - b.at)[0];
            if (!next || next.at > end) break;
            this.now = next.at;
            next.fire();
        }
        this.now = end;
    }
}

function room() {
    const time = new FakeTime();
    const sent = [], shown = [];
    const link = new RoomLink({ exam, user: 'room12', screen: 'web-1', version: 'browser 1.0.0' }, {
        clock: () => time.now, timer: (fire, single) => time.timer(fire, single),
        publish: (topic, text, retained) => sent.push({ topic, message: JSON.parse(text), retained, at: time.now }),
        onState: (state) => shown.push(state),
    });
    const pings = () => sent.filter((m) => m.topic.endsWith('/ping'));
    const statuses = () => sent.filter((m) => m.topic === 'talvenor/maths/rooms/room12/status/web-1').map((m) => m.message);
    // The office `lead`, `aheadMs` ahead of the room, answers a probe after half
    // a round trip of `tripMs`; the answer arrives after the other half.
    const answer = (ping, { lead = 1, aheadMs = 0, tripMs = 10, ...change } = {}) => {
        const t2 = ping.message.t1 + tripMs / 2 + aheadMs;
        const payload = JSON.stringify({ v: 1, id: ping.message.id, t1: ping.message.t1, t2, t3: t2, lead, ...change });
        link.message(pongTopic, new TextEncoder().encode(payload), ping.message.t1 + tripMs);
    };
    const state = (fields) => link.message(stateTopic, new TextEncoder().encode(JSON.stringify({ v: 1, minutes: 30, sentAt: time.now, ...fields })), time.now);
    return { time, sent, shown, link, pings, statuses, answer, state };
}

test('a round of 5 probes 200 ms apart at connection, again every 5 s unanswered, every 10 to 20 s once measured', () => {
    const r = room();
    r.link.connected(true);
    assert.deepEqual(r.statuses().map((s) => [s.online, s.rtt, s.version]), [[true, -1, 'browser 1.0.0']]);
    r.time.advance(1000);
    assert.deepEqual(r.pings().map((p) => p.at - 1.8e12), [0, 200, 400, 600, 800]);
    assert.ok(r.pings().every((p) => !p.retained && Number.isSafeInteger(p.message.id) && p.message.id > 0));
    assert.equal(new Set(r.pings().map((p) => p.message.id)).size, 5, 'each probe its own id');
    r.time.advance(5000);
    assert.deepEqual(r.pings().slice(5).map((p) => p.at - 1.8e12), [5000, 5200, 5400, 5600, 5800], 'a new round after 5 s');
    r.answer(r.pings()[9], { aheadMs: 7000 });
    assert.equal(r.link.offsetMs(), 7000);
    // The round begun unanswered keeps its 5 s; the next one waits 10 to 20 s.
    r.time.advance(4000);
    assert.equal(r.pings()[10].at - 1.8e12, 10000);
    r.time.advance(20000);
    const next = r.pings()[15].at - 1.8e12;
    assert.ok(next >= 20000 && next <= 30000, `the round after at ${next} ms`);
});

test('pages that connected together probe apart once measured', () => {
    const later = [];
    for (let i = 0; i < 20; ++i) {
        const r = room();
        r.link.connected(true);
        r.answer(r.pings()[0], { aheadMs: 7000 });
        r.time.advance(30000);
        later.push(r.pings()[10].at);  // after the round already due at 5 s
    }
    assert.ok(Math.max(...later) - Math.min(...later) >= 2000, `20 pages' later rounds at ${later.map((t) => t - 1.8e12)}`);
});

test('an answer counts once, only for a probe of this page, in time, with its own t1', () => {
    const rows = [
        ['an id never sent', (r, p) => r.answer({ message: { ...p.message, id: p.message.id + 2 } }, { aheadMs: 5000 })],
        ['another t1 than the probe\'s', (r, p) => r.answer({ message: { ...p.message, t1: p.message.t1 - 1 } }, { aheadMs: 5000 })],
        ['later than 10 s', (r, p) => r.answer(p, { aheadMs: 5000, tripMs: 10002 })],
        ['not a message', (r) => r.link.message(pongTopic, new TextEncoder().encode('{"v":1,"id":"x"}'), r.time.now)],
    ];
    for (const [name, forge] of rows) {
        const r = room();
        r.link.connected(true);
        forge(r, r.pings()[0]);
        assert.equal(r.link.hasOffset(), false, name);
        r.time.advance(200);
        r.answer(r.pings()[1], { aheadMs: 3000 });
        assert.equal(r.link.offsetMs(), 3000, `${name}: the next probe's answer counts`);
    }
    const r = room();
    r.link.connected(true);
    r.answer(r.pings()[0], { aheadMs: 3000 });
    r.answer(r.pings()[0], { aheadMs: 9000 });
    r.answer(r.pings()[0], { aheadMs: 9000 });
    assert.equal(r.link.offsetMs(), 3000, 'an answer replayed twice counts for nothing');
});

test('a run waits for the office\'s clock, at most 1 s, and only if its own clock puts it inside the run', () => {
    const r = room();
    r.link.connected(true);
    r.state({ state: 'running', seq: 1, lead: 1, endsAt: r.time.now + 1800000 + 300000, sentAt: r.time.now + 300000 });
    assert.equal(r.shown.length, 0, 'not shown before the offset');
    r.answer(r.pings()[0], { aheadMs: 300000 });
    assert.equal(r.shown.length, 1, 'shown with the offset');
    assert.equal(r.link.offsetMs(), 300000);

    const far = room();
    far.link.connected(true);
    far.state({ state: 'running', seq: 1, lead: 1, endsAt: far.time.now + 1800000 + 300000, sentAt: far.time.now + 300000 });
    far.time.advance(3000);
    assert.equal(far.shown.length, 0, 'a clock 5 minutes off keeps waiting for the office');

    const near = room();
    near.link.connected(true);
    near.state({ state: 'running', seq: 1, lead: 1, endsAt: near.time.now + 1800000 });
    near.time.advance(999);
    assert.equal(near.shown.length, 0);
    near.time.advance(1);
    assert.equal(near.shown.length, 1, 'no office answers: its own clock after 1 s');
});

test('states: newer from the same office, any from another office, which is measured anew', () => {
    const r = room();
    r.link.connected(true);
    r.answer(r.pings()[0], { aheadMs: 2000, lead: 1 });
    r.state({ state: 'set', seq: 5, lead: 1 });
    r.state({ state: 'set', minutes: 40, seq: 5, lead: 1 });
    r.state({ state: 'set', minutes: 50, seq: 4, lead: 1 });
    assert.deepEqual(r.shown.map((s) => s.minutes), [30], 'the same or an older number of the same office');
    r.time.advance(1000);
    const before = r.pings().length;
    r.state({ state: 'paused', minutes: 20, msLeft: 60000, seq: 1, lead: 2 });
    assert.deepEqual(r.shown.map((s) => s.minutes), [30, 20], 'another office\'s state, whatever its number');
    assert.equal(r.link.hasOffset(), false, 'the new office\'s clock is not measured yet');
    assert.equal(r.pings().length, before + 1, 'a probe at once');
    r.answer(r.pings().at(-1), { aheadMs: -4000, lead: 2 });
    assert.equal(r.link.offsetMs(), -4000);
});

test('a new office taking over a run: the end kept, its clock measured, the end reported on it', () => {
    const r = room();
    r.link.connected(true);
    r.answer(r.pings()[0], { aheadMs: 1000, lead: 1 });
    const end = r.time.now + 1000 + 600000;
    r.state({ state: 'running', seq: 8, lead: 1, endsAt: end, sentAt: r.time.now + 1000 });
    assert.equal(r.shown.length, 1);
    r.time.advance(10000);
    const before = r.pings().length;
    r.state({ state: 'running', seq: 9, lead: 2, endsAt: end, sentAt: r.time.now + 1000, takeover: true });
    assert.equal(r.shown.length, 1, 'the end the room counts to is kept');
    assert.equal(r.pings().length, before + 1, 'the new office measured at once');
    r.answer(r.pings().at(-1), { aheadMs: 301000, lead: 2 });
    assert.equal(r.link.offsetMs(), 1000, 'the followed office\'s clock still counts');
    const status = r.statuses().at(-1);
    assert.deepEqual([status.lead, status.endsAt], [2, end + 300000], 'the end on the new office\'s clock');
    r.state({ state: 'running', seq: 10, lead: 2, endsAt: end + 300000, sentAt: r.time.now + 301000 });
    assert.equal(r.shown.length, 2, 'the new office\'s run shown at once');
    assert.equal(r.link.offsetMs(), 301000, 'with the clock measured meanwhile');
});

test('the status: on connection, at each change of what is shown, with the run\'s end', () => {
    const r = room();
    r.link.connected(true);
    r.answer(r.pings()[0], { aheadMs: 500, lead: 7, tripMs: 20 });
    r.state({ state: 'running', seq: 1, lead: 7, endsAt: r.time.now + 900000 });
    r.link.reportShown('00:15:00 running');
    r.link.reportShown('00:15:00 running');
    r.link.reportShown('00:14:59 running');
    const shows = r.statuses().map((s) => s.shows);
    assert.deepEqual(shows.slice(-2), ['00:15:00 running', '00:14:59 running'], 'once per change');
    const last = r.statuses().at(-1);
    assert.deepEqual([last.room, last.online, last.offset, last.rtt, last.lead], ['room12', true, 500, 20, 7]);
    assert.ok(r.sent.filter((m) => m.topic.includes('/status/')).every((m) => m.retained));
    assert.deepEqual(JSON.parse(r.link.offlineStatus()), { v: 1, room: 'room12', online: false, shows: '', offset: 0,
        rtt: -1, version: 'browser 1.0.0', sentAt: 0, lead: 0, endsAt: 0 });
    r.link.connected(false);
    const count = r.sent.length;
    r.time.advance(120000);
    r.link.reportShown('00:13:00 running');
    assert.equal(r.sent.length, count, 'nothing published while the link is down');
});
