// Two screens of room12, a projector (1920x1080) and a phone held upright,
// follow the office's SET, START, PAUSE, RESUME and RESET: the office's
// second, changing within 50 ms of the office's, the desktop window's
// colours, and a status per screen that the office reads. Screenshots of
// both go to WEB_SHOTS.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { sleep, waitFor } = require('./lib/browser.js');
const { log, checkRun, checkOffset, runCase } = require('./lib/checks.js');

const shots = process.env.WEB_SHOTS;
const blue = 'rgb(0, 0, 255)', red = 'rgb(255, 0, 0)', white = 'rgb(255, 255, 255)', yellow = 'rgb(255, 255, 0)';

runCase(async ({ office, browser, address }) => {
    await office.set(30);
    const projector = await browser.open(address());
    const phone = await browser.open(address({ screen: 'phone' }), { width: 390, height: 844, scale: 2, mobile: true });
    const pages = { projector, phone };
    const all = async (what, test) => {
        for (const [name, page] of Object.entries(pages)) await page.waitShown(`${name}: ${what}`, 5000, test);
    };
    await all('the setting', (s) => s.label === '00:30:00 set' && s.colours === 'normal' && /following/.test(s.link));

    // Each screen has its own status, the page marked as a browser.
    const statuses = await waitFor('both screens\' statuses, measured', 5000, () => {
        const list = [...office.statuses].filter(([key, s]) => key.startsWith('room12/') && s?.online && s.rtt >= 0);
        return list.length === 2 && list;
    });
    for (const [key, status] of statuses) {
        assert.equal(status.version, 'browser 1.0.0', key);
        assert.equal(status.shows, '00:30:00 set', key);
        assert.ok(Math.abs(status.offset) <= status.rtt / 2 + 5, `${key}: offset ${status.offset}, rtt ${status.rtt}`);
        log(`${key}: offset ${status.offset} ms, round trip ${status.rtt} ms`);
    }
    assert.ok(office.statuses.has('room12/phone'), 'the screen named in the address');
    const screens = { projector: await projector.screen(), phone: 'phone' };
    assert.match(screens.projector, /^web-[0-9a-f]{12}$/, 'the screen this browser named itself');

    const run = async (what, ms) => {
        for (const page of Object.values(pages)) await page.watchDigits();
        await sleep(ms);
        for (const [name, page] of Object.entries(pages)) {
            const { boundaries, worst, latest } = checkRun(name, await page.digitChanges(), office.state, 0);
            assert.ok(boundaries >= Math.floor(ms / 1000) - 1, `${name}: only ${boundaries} seconds seen changing`);
            const error = checkOffset(name, office.status('room12', screens[name]), 0);
            log(`${what}: ${name}'s offset ${error.toFixed(1)} ms from the true one; changed ${boundaries} times, ` +
                `at most ${worst.toFixed(1)} ms from the office's (timers up to ${latest.toFixed(1)} ms late)`);
        }
    };

    log('START');
    await office.start(30);
    await all('the run', (s) => s.label.endsWith(' running'));
    await run('START', 3500);
    await projector.screenshot(path.join(shots, 'room-1920x1080.png'));
    await phone.screenshot(path.join(shots, 'room-phone-390x844.png'));
    const running = await waitFor('the running status', 3000, () => {
        const s = office.status('room12', 'phone');
        return s?.shows.endsWith(' running') && s;
    });
    assert.equal(running.endsAt, office.state.endsAt, 'the end the room reports on the office\'s clock');
    assert.equal(running.lead, office.lead);

    log('PAUSE');
    await office.pause();
    const paused = `${new Date(Math.ceil(office.state.msLeft / 1000) * 1000).toISOString().slice(11, 19)} paused`;
    await all(`PAUSE at ${paused}`, (s) => s.label === paused);
    await sleep(1500);
    await all(`still ${paused}`, (s) => s.label === paused);

    log('RESUME');
    await office.resume();
    await all('the run again', (s) => s.label.endsWith(' running'));
    await run('RESUME', 2500);

    log('RESET');
    await office.reset();
    await all('the setting again', (s) => s.label === '00:30:00 set');

    // The colours as the desktop window's: the setting always blue, a run
    // or a pause by the seconds shown.
    const rows = [
        ['16 minutes running: blue on white', () => office.start(16), '00:16:00', 'normal', blue, white, blue],
        ['15 minutes running: red on white', () => office.start(15), '00:15:00', 'warning', red, white, red],
        ['5 minutes running: yellow on red', () => office.start(5), '00:05:00', 'alarm', yellow, red, red],
        ['paused at 5 minutes: yellow on red', () => office.pause(), '00:05:00', 'alarm', yellow, red, red],
        ['set to 5 minutes: blue on white', () => office.set(5), '00:05:00', 'normal', blue, white, blue],
        ['ended: yellow on red', () => office.publish({ state: 'ended', minutes: 5 }), '00:00:00', 'alarm', yellow, red, red],
    ];
    for (const [name, act, clock, colours, digits, background, border] of rows) {
        await act();
        // A run started at 00:05:00 may show 00:04:59 by the time it is read.
        const shown = (s) => s.label.startsWith(clock) || (s.label.endsWith('running') && s.label.startsWith(clock.slice(0, 4)));
        await all(name, (s) => shown(s) && s.colours === colours && s.digits === digits &&
            s.background === background && s.border === border);
        if (colours === 'alarm' && name.startsWith('paused'))
            await phone.screenshot(path.join(shots, 'room-phone-390x844-last-minutes.png'));
        log(`${name}: as the desktop window`);
    }

    // A screen closed in order says so: the office sees it offline at once.
    await browser.closePage(phone);
    delete pages.phone;
    await waitFor('the phone screen offline', 5000, () => office.statuses.get('room12/phone')?.online === false);
    assert.ok([...office.statuses].some(([key, s]) => key.startsWith('room12/web-') && s.online),
        'the projector still online');
});
