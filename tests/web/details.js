// The exam's details the office sets for the hall: the page shows the
// centre, the title, today's date and time, the start and each paper's
// finishes with extra time as times of day; while paused, the finishes move
// on with the time lost; a room without details shows none. A screenshot
// goes to WEB_SHOTS.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { log, runCase } = require('./lib/checks.js');

const details = { title: 'Mathematics', centre: 'Centre 12345',
    papers: [{ title: 'Paper 1', minutes: 90 }, { title: 'Paper 2', minutes: 105 }], extra: [25] };

runCase(async ({ office, browser, address }) => {
    await office.set(30);
    const page = await browser.open(address());
    await page.waitShown('the setting', 5000, (s) => s.label === '00:30:00 set');
    assert.equal(await page.eval("document.getElementById('details').hidden"), true, 'no details without the office\'s');

    // Ten minutes into a run of 105 (the longer paper).
    const endsAt = office.now() + 95 * 60000;
    await office.publish({ state: 'running', minutes: 105, endsAt, details });
    await page.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
    const read = () => page.eval(`({
        centre: document.getElementById('centre').textContent,
        title: document.getElementById('title').textContent,
        today: document.getElementById('today').textContent,
        rows: [...document.getElementById('finishes').rows].map((r) => [...r.cells].map((c) => c.textContent)),
    })`);
    // The times as this browser writes them, in its own locale.
    const hhmm = (ms) => page.eval(`new Date(${ms}).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit' })`);
    const expected = async (start) => [['Start', await hhmm(start)],
        ['Paper 1', await hhmm(start + 5400000), `+25 %: ${await hhmm(start + 6750000)}`],
        ['Paper 2', await hhmm(start + 6300000), `+25 %: ${await hhmm(start + 7875000)}`]];
    const start = endsAt - 105 * 60000;
    const shown = await read();
    assert.equal(shown.centre, 'Centre 12345');
    assert.equal(shown.title, 'Mathematics');
    assert.match(shown.today, / · \d\d:\d\d:\d\d/, 'the time of day to the second');
    assert.deepEqual(shown.rows, await expected(start));
    await page.screenshot(path.join(process.env.WEB_SHOTS, 'room-details-1920x1080.png'));
    log(`running: ${JSON.stringify(shown.rows)}`);

    // Paused: every finish lies what is left after now, so it moves on with
    // the time the pause lasts (protocol_test.js: 7 minutes paused, 7 later).
    const msLeft = endsAt - office.now();
    const pausedAt = office.now();
    await office.publish({ state: 'paused', minutes: 105, msLeft, details, sentAt: pausedAt });
    await page.waitShown('the pause', 5000, (s) => s.label.endsWith(' paused'));
    const paused = (await read()).rows;
    const readAt = office.now();
    // The page wrote them at some moment between the pause and the reading,
    // and writes them again as its seconds turn: any of those seconds.
    const either = [];
    for (let at = pausedAt; at < readAt + 1000; at += 1000)
        either.push(await expected(Math.min(at, readAt) + msLeft - 105 * 60000));
    assert.ok(either.some((rows) => JSON.stringify(rows) === JSON.stringify(paused)), `paused: ${JSON.stringify(paused)}`);
    log(`paused: ${JSON.stringify(paused)}`);
});
