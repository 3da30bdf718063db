// The screen kept on: with the Screen Wake Lock API the page holds a lock
// while shown; in a browser without it (a page from plain http, an older
// browser) a silent looping video plays instead, allowed by the page's
// policy, and no note asks to turn the screen sleep off.
'use strict';

const assert = require('node:assert/strict');
const { waitFor } = require('./lib/browser.js');
const { log, runCase } = require('./lib/checks.js');

runCase(async ({ office, browser, address }) => {
    await office.start(30);
    const withLock = await browser.open(address({ screen: 'with-lock' }));
    await withLock.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
    assert.equal(await withLock.eval("typeof NoSleep"), 'function', 'the fallback loaded under the page\'s policy');
    assert.equal((await withLock.shown()).note.includes('screen'), false, 'no note about the screen');

    // A browser without the API; every video the page plays is noted (the
    // page's is not in the document).
    const without = await browser.open(address({ screen: 'without-lock' }), { before: `
        delete Navigator.prototype.wakeLock;
        const play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () { window.__played = this; return play.call(this); };` });
    await without.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
    const playing = await waitFor('the silent video playing', 5000, () => without.eval(`(() => {
        const v = window.__played;
        return v && !v.paused && v.muted && v.readyState >= 2 && { time: v.currentTime, loop: v.loop };
    })()`));
    assert.equal(await without.eval("'wakeLock' in navigator"), false);
    const shown = await without.shown();
    assert.equal(shown.note.includes('screen'), false, `the note: ${shown.note}`);
    // Still playing a second later: looped, not ended.
    await new Promise((done) => setTimeout(done, 1500));
    assert.equal(await without.eval('!window.__played.paused && !window.__played.ended'), true, 'the video stopped');
    log(`without the Wake Lock API: a silent video plays (${JSON.stringify(playing)}); note: "${shown.note}"`);
});
