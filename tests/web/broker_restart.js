// The broker killed (kill -9) during a run and started again 3 s later:
// the page says since when the link is lost and keeps counting to the end
// it knows on the office's second; it reconnects by itself with the desktop
// rooms' back-off, and a PAUSE given once the office is back reaches it.
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const { sleep, waitFor } = require('./lib/browser.js');
const { log, checkRun, checkOffset, runCase } = require('./lib/checks.js');

const brokerLog = `${process.env.BROKER_DIR}/mosquitto.log`;

// The same broker, ports and data again; stopped when the case ends.
async function startBroker() {
    const lines = fs.readFileSync(brokerLog, 'utf8').split('\n').length;
    const broker = spawn(process.env.WEB_MOSQUITTO, ['-c', `${process.env.BROKER_DIR}/mosquitto.conf`], { stdio: 'ignore' });
    await waitFor('the broker to run again', 20000, () =>
        fs.readFileSync(brokerLog, 'utf8').split('\n').slice(lines - 1).some((line) => line.endsWith(' running')));
    return broker;
}

let restarted = null;
runCase(async ({ office, browser, address }) => {
    await office.start(30);
    const page = await browser.open(address());
    await page.waitShown('the run', 5000, (s) => s.label.endsWith(' running') && /following/.test(s.link));
    await page.watchDigits();

    log('the broker killed');
    process.kill(Number(process.env.BROKER_PID), 'SIGKILL');
    const lostAt = new Date();
    const lost = await page.waitShown('the link lost', 3000, (s) => s.link.startsWith('Link lost since'));
    const hhmm = lostAt.toLocaleTimeString('en-GB', { hour: '2-digit', minute: '2-digit' });
    log(`the page: ${lost.link}`);
    assert.ok(lost.link.includes(hhmm) || lostAt.getSeconds() === 59, `lost since ${hhmm}`);
    // Long enough for three whole seconds to pass between the line's own
    // changes (lost, back), each of which breaks a pair of seconds read.
    await sleep(6000);

    log('the broker started again');
    restarted = await startBroker();
    const back = Date.now();
    await page.waitShown('the link back', 15000, (s) => /following/.test(s.link));
    log(`the page is back ${Date.now() - back} ms after the broker`);
    const { boundaries, worst, latest } = checkRun('the page', await page.digitChanges(), office.state, 0);
    assert.ok(boundaries >= 3, `only ${boundaries} seconds seen changing`);
    log(`through the outage: ${boundaries} changes, at most ${worst.toFixed(1)} ms from the office's (timers up to ${latest.toFixed(1)} ms late)`);
    const screen = await page.screen();
    const status = await waitFor('the page\'s status again', 5000, () => office.status('room12', screen)?.online && office.status('room12', screen));
    log(`its offset after: ${checkOffset('the page', status, 0).toFixed(1)} ms from the true one`);

    await waitFor('the office back', 10000, () => office.client.connected);
    await office.pause();
    const paused = `${new Date(Math.ceil(office.state.msLeft / 1000) * 1000).toISOString().slice(11, 19)} paused`;
    await page.waitShown(`PAUSE at ${paused}`, 5000, (s) => s.label === paused);
    log(`PAUSE reached the page: ${paused}`);
}).finally(() => restarted?.kill('SIGTERM'));
