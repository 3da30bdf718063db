// Screens whose clocks are 5 minutes off the office's, one ahead and one
// behind (their Date moved before the page's first script runs): each
// measures the office's clock and shows the office's second from the first
// second of the run on, changing within 50 ms of the office's; its status
// tells the office how far off it is. An office 2 hours ahead of everyone
// is followed the same way.
'use strict';

const assert = require('node:assert/strict');
const { sleep, waitFor } = require('./lib/browser.js');
const { log, checkRun, checkOffset, runCase } = require('./lib/checks.js');

const rows = [
    // [name, the screen's clock ahead of this machine's, the office's]
    ['a screen 5 minutes ahead', 300000, 0],
    ['a screen 5 minutes behind', -300000, 0],
    ['an office 2 hours ahead', 0, 7200000],
];

(async () => {
    for (const [name, screenShiftMs, officeSkewMs] of rows) {
        log(name);
        await runCase(async ({ office, browser, address }) => {
            await office.set(30);
            const page = await browser.open(address(), { clockShiftMs: screenShiftMs });
            await page.waitShown('the setting', 5000, (s) => s.label === '00:30:00 set');
            const screen = await page.screen();
            const offset = officeSkewMs - screenShiftMs;
            const status = await waitFor('the measured offset', 5000, () => {
                const s = office.status('room12', screen);
                return s?.rtt >= 0 && s;
            });
            // A sample's error is at most half its round trip.
            assert.ok(Math.abs(status.offset - offset) <= status.rtt / 2 + 5,
                `${name}: offset ${status.offset} ms (round trip ${status.rtt} ms), not ${offset}`);
            await page.watchDigits();
            await office.start(30);
            await sleep(3500);
            const changes = await page.digitChanges();
            assert.match(changes[0]?.label ?? '', /^00:(30:00|29:59) running$/, `${name}: the run's first second`);
            const { boundaries, worst, latest } = checkRun(name, changes, office.state, officeSkewMs);
            assert.ok(boundaries >= 2, `${name}: only ${boundaries} seconds seen changing`);
            const measured = office.status('room12', screen);
            const error = checkOffset(name, measured, offset);
            log(`${name}: offset ${measured.offset} ms (${error.toFixed(1)} ms from the true one), round trip ` +
                `${measured.rtt} ms; ${boundaries} changes, at most ${worst.toFixed(1)} ms from the office's (timers up to ${latest.toFixed(1)} ms late)`);
        }, { officeSkewMs });
        if (process.exitCode) break;
    }
})();
