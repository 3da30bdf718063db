// The room page against the real desktop office (desktop_office.sh starts
// it): each click in the office's window is read back from the broker as
// the office's state, and the page shows that state on the office's second;
// paused, it shows the very second the office's window shows.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const mqtt = require('mqtt');
const { Browser, roomUrl, sleep, waitFor } = require('./lib/browser.js');
const { brokerAccount } = require('./lib/office.js');
const { log, checkRun, toleranceMs } = require('./lib/checks.js');

const exam = process.env.EXAM;

function click(button) {
    const [x, y] = process.env[`WEB_CLICK_${button}`].split(' ');
    execFileSync('xdotool', ['mousemove', '--window', process.env.WID, x, y, 'click', '1']);
}

// The office's window as the end-to-end tests read it: "clock=00:29 55 ...".
function officeWindowShows() {
    const shot = path.join(process.env.WEB_SHOTS, 'office.png');
    execFileSync('import', ['-silent', '-window', process.env.WID, shot]);
    const reading = execFileSync(process.env.CLOCK_READER, [shot], { encoding: 'utf8' });
    const [, hh, mm, ss] = reading.match(/clock=(\d\d):(\d\d) (\d\d)/) ?? [];
    return hh === undefined ? null : `${hh}:${mm}:${ss}`;
}

function roomsWindow() {
    return execFileSync('/usr/bin/python3', [process.env.ROOMS_READER, 'rooms'], {
        encoding: 'utf8', env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: process.env.LEAD_BUS } });
}

(async () => {
    fs.mkdirSync(process.env.WEB_SHOTS, { recursive: true });
    // The office's states as a room reads them.
    const reader = await mqtt.connectAsync(`mqtts://localhost:${process.env.BROKER_PORT}`, {
        ca: fs.readFileSync(process.env.BROKER_CA_FILE), username: 'room15', password: brokerAccount('room15') });
    let state = null;
    reader.on('message', (topic, payload) => { state = JSON.parse(payload); });
    await reader.subscribeAsync(`talvenor/${exam}/state`, { qos: 1 });
    const browser = await Browser.launch(process.env.WEB_BROKER_SPKI);
    try {
        const page = await browser.open(roomUrl({
            broker: process.env.WEB_BROKER_URL, exam, user: 'room12', password: brokerAccount('room12') }));
        const officeState = (phase) => waitFor(`the office's ${phase} state`, 5000, () => state?.state === phase && state);

        const rooms = await waitFor('the page in the Rooms window', 20000, () => {
            const row = roomsWindow().split('\n').find((line) => line.startsWith('room12 |'));
            return row?.includes('browser 1.0.0') && row;
        });
        log(`the office's Rooms window: ${rooms}`);

        click('START');
        const running = await officeState('running');
        await page.waitShown('the run', 5000, (s) => s.label.endsWith(' running'));
        await page.watchDigits();
        await sleep(3500);
        let seen = checkRun('the page', await page.digitChanges(), running, 0);
        assert.ok(seen.boundaries >= 2, `only ${seen.boundaries} seconds seen changing`);
        log(`START: ${seen.boundaries} changes, at most ${seen.worst.toFixed(1)} ms from the office's second (timers up to ${seen.latest.toFixed(1)} ms late)`);
        // The offset the office's Rooms window shows for the page: both on this machine's clock.
        const row = await waitFor('the page\'s offset in the Rooms window', 10000, () =>
            roomsWindow().split('\n').find((line) => line.startsWith('room12 |') && line.includes('running')));
        const offset = Number(row.match(/\| (-?[\d.]+) ms \(round trip/)?.[1]);
        assert.ok(Math.abs(offset) <= toleranceMs, `the Rooms window: ${row}`);
        log(`the office's Rooms window: ${row}`);

        click('PAUSE');
        const paused = await officeState('paused');
        const pausedAt = new Date(Math.ceil(paused.msLeft / 1000) * 1000).toISOString().slice(11, 19);
        await page.waitShown(`PAUSE at ${pausedAt}`, 5000, (s) => s.label === `${pausedAt} paused`);
        const windowShows = await waitFor('the office\'s window to show the pause', 5000, officeWindowShows);
        assert.equal(windowShows, pausedAt, 'the page and the office\'s window paused at the same second');
        log(`PAUSE: the page and the office's window show ${pausedAt}`);

        click('PAUSE');
        const resumed = await officeState('running');
        await page.waitShown('the run again', 5000, (s) => s.label.endsWith(' running'));
        await page.watchDigits();
        await sleep(2500);
        seen = checkRun('the page', await page.digitChanges(), resumed, 0);
        assert.ok(seen.boundaries >= 1, `only ${seen.boundaries} seconds seen changing`);
        log(`RESUME: ${seen.boundaries} changes, at most ${seen.worst.toFixed(1)} ms from the office's second (timers up to ${seen.latest.toFixed(1)} ms late)`);

        click('RESET');
        await officeState('set');
        await page.waitShown('the setting', 5000, (s) => s.label === '00:30:00 set');
        log('RESET: the page shows 00:30:00 set');
    } catch (error) {
        console.log(`FAILED: ${error.stack}`);
        for (const page of browser.pages) console.log(page.console.join('\n'));
        process.exitCode = 1;
    } finally {
        await browser.close();
        await reader.endAsync();
    }
})();
