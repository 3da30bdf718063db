// Headless Chromium for the room page's tests, driven through the DevTools
// protocol: its own profile folder, no network but loopback, and the test
// broker's certificate accepted by its key's hash alone.
'use strict';

const CDP = require('chrome-remote-interface');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const pageFile = path.resolve(__dirname, '../../../web/room.html');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The page's address for a broker, an exam and an account.
function roomUrl(fields) {
    const fragment = Object.entries(fields).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
    return `${pathToFileURL(pageFile).href}#${fragment}`;
}

// Polls `probe` until it returns a truthy value; fails after `ms` with `what`
// and the last value seen.
async function waitFor(what, ms, probe) {
    const deadline = Date.now() + ms;
    let last;
    for (;;) {
        last = await probe();
        if (last && !(typeof last === 'object' && last.ok === false)) return last;
        if (Date.now() > deadline) throw new Error(`waited ${ms} ms for ${what}; last: ${JSON.stringify(last)}`);
        await sleep(50);
    }
}

class Browser {
    // `spki`: the broker certificate's key hash (web_broker.sh).
    // `spki`: the broker's key that Chromium accepts without its authority;
    // null to have it check the broker's certificate as a school's screen
    // does, with `home` as the user's home (its ~/.pki/nssdb).
    static async launch(spki, { home = null } = {}) {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'room-page-chromium.'));
        const args = [
            '--headless=new', `--user-data-dir=${profile}`, '--remote-debugging-port=0',
            ...(spki ? [`--ignore-certificate-errors-spki-list=${spki}`] : []),
            // No name resolves but localhost, and nothing of Chromium's own
            // calls home: the test's traffic stays on loopback.
            '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--disable-default-apps', '--disable-domain-reliability', '--no-first-run', '--no-pings',
            '--no-default-browser-check', '--disable-gpu', '--hide-scrollbars', '--mute-audio',
            '--window-size=1920,1080', 'about:blank',
        ];
        if (process.getuid?.() === 0) args.unshift('--no-sandbox');  // Chromium refuses root otherwise
        // A process group of its own: Chromium's helpers are ended with it.
        const child = spawn(process.env.CHROMIUM ?? 'chromium', args, {
            stdio: ['ignore', 'ignore', 'pipe'], detached: true, env: home ? { ...process.env, HOME: home } : process.env });
        let log = '';
        child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-20000); });
        const portFile = path.join(profile, 'DevToolsActivePort');
        const port = await waitFor('Chromium to start', 30000, () => {
            if (child.exitCode !== null) throw new Error(`Chromium exited: ${log}`);
            return fs.existsSync(portFile) && Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
        });
        const browser = new Browser(child, port, profile);
        browser.log = () => log;
        return browser;
    }

    constructor(child, port, profile) {
        this.child = child;
        this.port = port;
        this.profile = profile;
        this.pages = [];
    }

    // A new window (or a tab in the last window: `newTab`) at `url`,
    // `width` x `height` CSS pixels; `before`: a script run before the
    // page's own (a browser without some API); `clockShiftMs`
    // moves this tab's Date (a device whose clock is off), set before the
    // page's first script runs.
    async open(url, { width = 1920, height = 1080, scale = 1, mobile = false, clockShiftMs = 0, newTab = false, before = '' } = {}) {
        // A window each: a tab behind another is hidden, and its timers slowed.
        this.control ??= await CDP({ target: (await CDP.Version({ port: this.port })).webSocketDebuggerUrl });
        const { targetId } = await this.control.Target.createTarget({ url: 'about:blank', newWindow: !newTab });
        const target = { id: targetId };
        const client = await CDP({ port: this.port, target: targetId });
        const page = new Page(client, target, this);
        this.pages.push(page);
        client.on('Runtime.consoleAPICalled', ({ type, args }) =>
            page.console.push(`${type}: ${args.map((a) => a.value ?? a.description).join(' ')}`));
        client.on('Runtime.exceptionThrown', ({ exceptionDetails }) =>
            page.console.push(`exception: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`));
        client.on('Log.entryAdded', ({ entry }) => page.console.push(`${entry.level}: ${entry.text}`));
        await Promise.all([client.Page.enable(), client.Runtime.enable(), client.Log.enable()]);
        await client.Emulation.setDeviceMetricsOverride({ width, height, deviceScaleFactor: scale, mobile });
        // Each timer's due time, by the true clock, and when it fired: a busy
        // machine runs a timer late, and the page's intent is its due time.
        await client.Page.addScriptToEvaluateOnNewDocument({ source: `(() => {
            const realSetTimeout = setTimeout, clock = () => performance.timeOrigin + performance.now();
            globalThis.setTimeout = function (fire, delay, ...args) {
                const due = clock() + Math.max(0, Number(delay) || 0);
                return realSetTimeout(function () {
                    globalThis.__lastFire = { due, firedAt: clock() };
                    if (typeof fire === 'function') return fire.apply(this, args);
                }, delay);
            };
        })();` });
        if (before) await client.Page.addScriptToEvaluateOnNewDocument({ source: before });
        if (clockShiftMs)
            await client.Page.addScriptToEvaluateOnNewDocument({ source: `(() => {
                const shift = ${clockShiftMs}, RealDate = Date;
                class ShiftedDate extends RealDate {
                    constructor(...a) { if (a.length) super(...a); else super(RealDate.now() + shift); }
                    static now() { return RealDate.now() + shift; }
                }
                globalThis.Date = ShiftedDate;
            })();` });
        await page.goto(url);
        return page;
    }

    // Closes a tab as a person does: the page hears it go (pagehide).
    async closePage(page) {
        await page.client.close();
        await CDP.Close({ port: this.port, id: page.target.id });
        this.pages = this.pages.filter((p) => p !== page);
    }

    async close() {
        for (const page of this.pages) await page.client.close().catch(() => {});
        await this.control?.close().catch(() => {});
        const group = (signal) => { try { process.kill(-this.child.pid, signal); return true; } catch { return false; } };
        group('SIGTERM');
        const deadline = Date.now() + 10000;
        while (group(0) && Date.now() < deadline) await sleep(50);
        group('SIGKILL');
        while (group(0)) await sleep(50);
        fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
}

class Page {
    constructor(client, target, browser) {
        this.client = client;
        this.target = target;
        this.browser = browser;
        this.console = [];
    }

    async goto(url) {
        const loaded = this.client.Page.loadEventFired();
        await this.client.Page.navigate({ url });
        await loaded;
    }

    async eval(expression) {
        const { result, exceptionDetails } = await this.client.Runtime.evaluate({
            expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
        return result.value;
    }

    // What the page shows, as a person reads it.
    shown() {
        return this.eval(`({
            clock: document.getElementById('hhmm').textContent + ' ' + document.getElementById('ss').textContent,
            label: document.getElementById('face').getAttribute('aria-label'),
            colours: document.getElementById('clock').className,
            digits: getComputedStyle(document.getElementById('clock')).color,
            background: getComputedStyle(document.getElementById('clock')).backgroundColor,
            border: getComputedStyle(document.getElementById('clock')).borderTopColor,
            link: document.getElementById('link').textContent,
            note: document.getElementById('note').hidden ? '' : document.getElementById('note').textContent,
            form: !document.getElementById('join').hidden,
            visibility: document.visibilityState,
        })`);
    }

    waitShown(what, ms, test) {
        return waitFor(what, ms, async () => {
            const shown = await this.shown();
            return test(shown) ? shown : { ok: false, ...shown };
        });
    }

    // The screen key this browser made up for itself (a page given
    // screen= in its address uses that instead).
    screen() { return this.eval("localStorage.getItem('talvenor-countdown.screen')"); }

    // Records every change of the digits with the true time it happened
    // (the page's Date may be shifted; the performance clock is not), and
    // the due time of the timer that drew it, if a timer did.
    watchDigits() {
        return this.eval(`(() => {
            window.__changes = [];
            const face = document.getElementById('face');
            let last = face.getAttribute('aria-label');
            new MutationObserver(() => {
                const label = face.getAttribute('aria-label');
                const at = performance.timeOrigin + performance.now(), fire = globalThis.__lastFire;
                const due = fire && at - fire.firedAt < 5 ? fire.due : null;
                if (label !== last) window.__changes.push({ at, label, due });
                last = label;
            })
                .observe(face, { attributes: true, subtree: true, childList: true, characterData: true });
        })()`);
    }
    digitChanges() { return this.eval('window.__changes.splice(0)'); }

    async screenshot(file) {
        const { data } = await this.client.Page.captureScreenshot({ format: 'png' });
        fs.mkdirSync(path.dirname(file), { recursive: true });
        fs.writeFileSync(file, Buffer.from(data, 'base64'));
    }
}

module.exports = { Browser, roomUrl, waitFor, sleep };
