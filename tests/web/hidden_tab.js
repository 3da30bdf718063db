// A tab hidden behind another and frozen there (no timer of the page runs),
// then shown again: at the very event that shows it, before any timer could
// run, it shows the office's second, not the one it showed when hidden.
'use strict';

const assert = require('node:assert/strict');
const { sleep } = require('./lib/browser.js');
const { log, officeSecond, secondsOf, runCase, toleranceMs } = require('./lib/checks.js');

runCase(async ({ office, browser, address }) => {
    await office.start(30);
    const page = await browser.open(address());
    await page.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
    const before = (await page.shown()).label;

    const other = await browser.open('about:blank', { newTab: true });
    await other.client.Page.bringToFront();
    await page.waitShown('the tab hidden', 2000, (s) => s.visibility === 'hidden');
    await page.client.Page.setWebLifecycleState({ state: 'frozen' });
    // Listened for after the page's own handler, so it reads what that drew.
    await page.eval(`document.addEventListener('visibilitychange', () => {
        window.__shownAgain = { at: performance.timeOrigin + performance.now(),
            label: document.getElementById('face').getAttribute('aria-label') };
    })`);
    await sleep(3200);
    await page.client.Page.bringToFront();
    const again = await page.eval('new Promise((done) => { const look = () => window.__shownAgain ? done(window.__shownAgain) : setTimeout(look, 20); look(); })');

    const early = officeSecond(office.state, 0, again.at + toleranceMs);
    const late = officeSecond(office.state, 0, again.at - toleranceMs);
    const shown = secondsOf(again.label);
    log(`hidden at ${before}, shown again at ${again.label}; the office showed ${late === early ? late : `${late}/${early}`}`);
    assert.ok(shown >= early && shown <= late, `shown again at ${again.label}, the office at ${late} s`);
    assert.ok(secondsOf(before) - shown >= 3, 'the tab was hidden for 3 s');
});
