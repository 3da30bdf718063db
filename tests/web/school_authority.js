// docs/ROOM_PAGE.md's way for Chromium on Linux to trust the school's own
// authority: its certutil lines, run as written in a home folder of the
// test's own with the tests' authority as exams-ca.crt. Chromium then
// checks the broker's certificate as a school's screen does (no key
// accepted by hash): with that home it follows the exam; with an empty
// home it cannot reach the broker.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Browser, roomUrl } = require('./lib/browser.js');
const { Office, brokerAccount } = require('./lib/office.js');
const { log } = require('./lib/checks.js');

function guideLines() {
    const guide = fs.readFileSync(path.join(__dirname, '../../docs/ROOM_PAGE.md'), 'utf8');
    const block = guide.split('```sh\n').slice(1).map((b) => b.split('```')[0]).find((b) => b.includes('certutil'));
    assert.ok(block, 'ROOM_PAGE.md has a block of certutil lines');
    return block;
}

async function followsWith(home, expected) {
    const browser = await Browser.launch(null, { home });
    try {
        const page = await browser.open(roomUrl({ broker: process.env.WEB_BROKER_URL, exam: 'maths',
            user: 'room12', password: brokerAccount('room12') }));
        const shown = await page.waitShown(`"${expected}" on the line`, 20000, (s) => s.link.includes(expected));
        log(`home ${home}: ${shown.link}`);
    } finally {
        await browser.close();
    }
}

(async () => {
    let office = null;
    const homes = [];
    try {
        if (!fs.existsSync('/usr/bin/certutil')) {
            log('certutil not installed (libnss3-tools), skipping');
            process.exit(77);
        }
        const trusting = fs.mkdtempSync(path.join(os.tmpdir(), 'room-page-home.'));
        const empty = fs.mkdtempSync(path.join(os.tmpdir(), 'room-page-home.'));
        homes.push(trusting, empty);
        fs.copyFileSync(process.env.BROKER_CA_FILE, path.join(trusting, 'exams-ca.crt'));
        const out = execFileSync('sh', ['-e', '-c', guideLines()], { cwd: trusting, env: { ...process.env, HOME: trusting }, encoding: 'utf8' });
        assert.match(out, /School exams CA\s+C,,/, `certutil -L printed: ${out}`);

        office = new Office({ exam: 'maths' });
        await office.connect();
        await office.set(30);
        await followsWith(trusting, 'following the exam office');
        await followsWith(empty, 'Cannot reach the broker');
        log('passed');
    } catch (error) {
        log(`FAILED: ${error.stack}`);
        process.exitCode = 1;
    } finally {
        await office?.close().catch(() => {});
        for (const home of homes) fs.rmSync(home, { recursive: true, force: true });
    }
})();
