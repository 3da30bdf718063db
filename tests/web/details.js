// The exam's details the office sets for the hall: the page shows the
// centre, the title, today's date and time, the start and each paper's
// finishes with extra time as times of day, as a desktop room's hall view
// does: the time of day on the office's second, the start where START was
// pressed, the finishes still during a pause and moved on by the time lost
// at RESUME, the pause said on the link's line. While counting, the page
// tells the office what it shows every 10 s. A room without details shows
// none. A screenshot goes to WEB_SHOTS.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { log, runCase } = require('./lib/checks.js');
const { sleep } = require('./lib/browser.js');

const details = { title: 'Mathematics', centre: 'Centre 12345',
    papers: [{ title: 'Paper 1', minutes: 90 }, { title: 'Paper 2', minutes: 105 }], extra: [25] };

runCase(async ({ office, browser, address }) => {
    await office.set(30);
    const page = await browser.open(address());
    await page.waitShown('the setting', 5000, (s) => s.label === '00:30:00 set');
    assert.equal(await page.eval("document.getElementById('details').hidden"), true, 'no details without the office\'s');

    // Ten minutes into a run of 105 (the longer paper), its seconds turning
    // 600 ms after the office's: the time of day has seconds of its own.
    const endsAt = Math.floor(office.now() / 1000) * 1000 + 600 + 95 * 60000;
    await office.publish({ state: 'running', minutes: 105, endsAt, details });
    await page.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
    const read = () => page.eval(`({
        centre: document.getElementById('centre').textContent,
        title: document.getElementById('title').textContent,
        today: document.getElementById('today').textContent,
        rows: [...document.getElementById('finishes').rows].map((r) => [...r.cells].map((c) => c.textContent)),
        link: document.getElementById('link').textContent,
        at: Date.now(),
    })`);
    // The times as this browser writes them, in its own locale.
    const time = (ms) => page.eval(`RoomFace.formats().time(${ms})`);
    const finishes = async (origin) => [
        ['Paper 1', await time(origin + 5400000), `+25 %: ${await time(origin + 6750000)}`],
        ['Paper 2', await time(origin + 6300000), `+25 %: ${await time(origin + 7875000)}`]];
    const start = endsAt - 105 * 60000;
    const startRow = ['Start', await time(start)];
    const shown = await read();
    assert.equal(shown.centre, 'Centre 12345');
    assert.equal(shown.title, 'Mathematics');
    assert.deepEqual(shown.rows, [startRow, ...await finishes(start)]);
    await page.screenshot(path.join(process.env.WEB_SHOTS, 'room-details-1920x1080.png'));
    log(`running: ${JSON.stringify(shown.rows)}`);

    // The time of day turns with the office's second, not the run's: read
    // at moments spread over the second, it is that of the moment read (or
    // of the second before in the first 100 ms, where a busy machine may
    // run the page's timer late).
    for (let i = 0; i < 8; i++) {
        const { today, at } = await read();
        const now = await time(at);
        const before = await time(at - 1000);
        assert.ok(today.endsWith(` · ${now}`) || (at % 1000 < 100 && today.endsWith(` · ${before}`)),
            `at ${new Date(at).toISOString()} the page shows "${today}"`);
        await sleep(290);
    }

    // Paused: the start and the finishes stay as they were, and the line
    // says since when.
    const pausedAt = office.now();
    const msLeft = endsAt - pausedAt;
    await office.publish({ state: 'paused', minutes: 105, msLeft, details });
    await page.waitShown('the pause', 5000, (s) => s.label.endsWith(' paused'));
    await sleep(2500);
    const paused = await read();
    assert.deepEqual(paused.rows, [startRow, ...await finishes(start)], 'paused');
    const saidAt = [await time(pausedAt), await time(pausedAt + 1000)];
    assert.ok(saidAt.some((t) => paused.link.includes(`paused at ${t}`)), `the line while paused: "${paused.link}"`);
    log(`paused: ${paused.link}`);

    // Resumed: every finish moves on by the time lost; the start stays.
    const resumedEnd = office.now() + msLeft;
    await office.publish({ state: 'running', minutes: 105, endsAt: resumedEnd, details });
    await page.waitShown('the resume', 5000, (s) => s.label.endsWith(' running'));
    const resumed = await read();
    assert.deepEqual(resumed.rows, [startRow, ...await finishes(resumedEnd - 105 * 60000)], 'resumed');
    assert.ok(!resumed.link.includes('paused'), `the line after RESUME: "${resumed.link}"`);
    log(`resumed: ${JSON.stringify(resumed.rows)}`);

    // The statuses the office receives while the run counts: one at each
    // tenth second, as a desktop room sends them.
    const screen = await page.screen();
    const seen = [];
    const until = Date.now() + 22000;
    while (Date.now() < until) {
        const status = office.status('room12', screen);
        if (status && status.shows !== seen.at(-1)?.shows) seen.push({ shows: status.shows, sentAt: status.sentAt });
        await sleep(100);
    }
    log(`statuses: ${JSON.stringify(seen.map((s) => s.shows))}`);
    const tens = seen.filter((s) => /^\d\d:\d\d:\d0 running$/.test(s.shows));
    assert.ok(tens.length >= 2, `statuses while counting: ${JSON.stringify(seen)}`);
    for (let i = 1; i < tens.length; i++) {
        const gap = tens[i].sentAt - tens[i - 1].sentAt;
        assert.ok(gap > 9000 && gap < 11000, `${tens[i - 1].shows} then ${tens[i].shows} ${gap} ms apart`);
    }
});
