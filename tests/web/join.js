// Joining: each way a room's screen can fail to join gives a plain message
// on the page; a password typed once is remembered by the browser.
'use strict';

const assert = require('node:assert/strict');
const net = require('node:net');
const path = require('node:path');
const { roomUrl } = require('./lib/browser.js');
const { brokerAccount } = require('./lib/office.js');
const { log, runCase } = require('./lib/checks.js');

// A loopback port with nothing listening on it.
function closedPort() {
    return new Promise((resolve) => {
        const server = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

async function type(page, text) {
    await page.eval("document.getElementById('password').focus()");
    await page.client.Input.insertText({ text });
    for (const type of ['keyDown', 'keyUp'])
        await page.client.Input.dispatchKeyEvent({ type, key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' });
}

runCase(async ({ office, browser, address }) => {
    await office.set(30);
    const broker = process.env.WEB_BROKER_URL;
    const rows = [
        ['a wrong password', address({ password: 'not-the-password' }), 5000,
            /^The broker refused the password of room12: type it below\. Trying again in \d+ s\.$/, true],
        ['an exam the broker does not know', address({ exam: 'nosuch' }), 9000,
            /^No exam named "nosuch" on this broker yet: check the exam's name/, false],
        ['a broker nobody answers at', address({ broker: `wss://127.0.0.1:${await closedPort()}` }), 5000,
            /^Cannot reach the broker at wss:\/\/127\.0\.0\.1:\d+\/: check the address and this device's network\. Trying again in \d+ s\.$/, false],
        ['an address without the account', roomUrl({ broker, exam: 'maths' }), 3000,
            /must name the broker, the exam and the room's account, .*\(missing: user\)\.$/, false],
        ['plain ws:// to another computer', address({ broker: 'ws://exams.school.example:8884' }), 3000,
            /^The broker must be a wss:\/\/ address \(plain ws:\/\/ only to this computer\)/, false],
        ['an exam name with a topic wildcard', address({ exam: 'maths/#' }), 3000, /^The exam "maths\/#" is not a valid name/, false],
        ['no password yet', roomUrl({ broker, exam: 'maths', user: 'room14' }), 3000, /^Type the password of room14 below to join the exam\.$/, true],
    ];
    for (const [name, url, ms, message, form] of rows) {
        const page = await browser.open(url);
        const shown = await page.waitShown(name, ms, (s) => message.test(s.link) && s.form === form);
        assert.equal(shown.clock, '--:-- --', `${name}: no time shown`);
        log(`${name}: "${shown.link}"`);
        if (name === 'a wrong password') {
            await page.screenshot(path.join(process.env.WEB_SHOTS, 'room-refused-1920x1080.png'));
            await type(page, brokerAccount('room12'));
            await page.waitShown('the typed password taken', 5000, (s) => /following/.test(s.link) && !s.form);
            log('the right password typed: following');
        }
        await browser.closePage(page);
    }

    // The typed password was kept by this browser, for this broker and account.
    const page = await browser.open(roomUrl({ broker, exam: 'maths', user: 'room12' }));
    await page.waitShown('the remembered password', 5000, (s) => s.label === '00:30:00 set' && !s.form);
    log('the page opened again without the password: following');
});
