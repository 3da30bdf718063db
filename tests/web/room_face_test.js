// The room page's texts beside the clock from the cases the hall view's
// tests read too (tests/hall/room_faces.json): the same run gives the same
// date, time of day, start, pause and finishes in a browser and on a
// desktop room.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const F = require('../../web/room_face.js');

const shared = JSON.parse(fs.readFileSync(path.join(__dirname, '../hall/room_faces.json'), 'utf8'));

test('the texts beside the clock are the hall view\'s', () => {
    const format = F.formats(shared.locale, shared.timeZone);
    for (const c of shared.cases) {
        const timeline = new F.ExamTimeline();
        for (const [phase, msLeft, at] of c.seen) timeline.observe(phase, msLeft, c.minutes * 60000, at);
        const nowMs = c.seen.at(-1)[2];
        const face = F.faceAt({ details: c.details, runMinutes: c.minutes, timeline, nowMs }, format);
        assert.deepEqual({
            date: face.date, timeOfDay: face.timeOfDay, started: face.started, paused: face.paused,
            finishes: face.papers.map((p) => p.finishes.map((f) => f.time)),
        }, c.expect, c.name);
    }
});

test('a timeline set again starts anew', () => {
    const timeline = new F.ExamTimeline();
    timeline.observe('running', 60000, 60000, 1000);
    timeline.observe('set', 60000, 60000, 5000);
    assert.equal(timeline.started, false);
    timeline.observe('running', 60000, 60000, 9000);
    assert.equal(timeline.startedAt, 9000);
});
