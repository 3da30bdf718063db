// The page served rather than opened from the disk: by Mosquitto itself
// (http_dir on a plain WebSocket listener, the page then speaking wss to the
// broker's TLS one) and by a plain web server over https. Each way the page
// loads under its own Content-Security-Policy and follows the office's run;
// from https it is a secure context (the screen can be kept on). (From
// http it is one only on the device itself, as here.)
'use strict';

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const path = require('node:path');
const { waitFor } = require('./lib/browser.js');
const { log, runCase } = require('./lib/checks.js');

const webFolder = path.resolve(__dirname, '../../web');

// A static https server of the page's folder with the broker's certificate.
async function webServer() {
    const certs = `${process.env.BROKER_DIR}/certs`;
    const child = spawn('python3', [path.join(__dirname, 'https_server.py'), webFolder,
        `${certs}/exams.crt`, `${certs}/exams.key`], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => { out += chunk; });
    const port = await waitFor('the web server to listen', 10000, () => {
        if (child.exitCode !== null) throw new Error(`the web server exited with ${child.exitCode}`);
        return Number(out.split('\n')[0]) || null;
    });
    return { child, base: `https://127.0.0.1:${port}/` };
}

runCase(async ({ office, browser, address }) => {
    await office.start(30);
    const fragment = new URL(address()).hash;
    const server = await webServer();
    try {
        const ways = {
            'Mosquitto\'s http_dir': process.env.WEB_PAGE_URL,
            'a web server over https': server.base,
        };
        for (const [way, base] of Object.entries(ways)) {
            const page = await browser.open(`${base}room.html${fragment}`);
            const shown = await page.waitShown(`${way}: the run`, 8000, (s) => s.label.endsWith(' running'));
            const where = await page.eval(`({ href: location.href.split('#')[0], secure: window.isSecureContext,
                script: [...document.scripts].every((s) => s.src.startsWith(location.origin)) })`);
            assert.equal(where.href, `${base}room.html`, `${way}: the page's own address`);
            if (base.startsWith('https:')) assert.ok(where.secure, `${way}: a secure context`);
            assert.ok(where.script, `${way}: every script from the page's own folder`);
            // What the page may load comes from the page itself: a script
            // from another address is refused by its policy, not just missing.
            const refused = await page.eval(`new Promise((done) => {
                document.addEventListener('securitypolicyviolation',
                    (e) => done(e.effectiveDirective + ' ' + e.blockedURI));
                const s = document.createElement('script');
                s.src = 'https://localhost:1/x.js';
                document.head.append(s);
                setTimeout(() => done('no violation'), 3000);
            })`);
            assert.equal(refused, 'script-src-elem https://localhost:1/x.js', `${way}: a foreign script refused`);
            log(`${way}: ${where.href} shows ${shown.label}`);
        }
    } finally {
        server.child.kill();
    }
});
