// What the page's tests check against the office: the second shown, when
// it changes, the colours; and the small frame each case runs in.
'use strict';

const { Browser, roomUrl } = require('./browser.js');
const { Office, brokerAccount } = require('./office.js');

// A page's second may change this long before or after the office's.
const toleranceMs = 50;

const log = (...words) => console.log(`[${new Date().toISOString().slice(11, 23)}]`, ...words);

function secondsOf(label) {
    const [h, m, s] = label.split(' ')[0].split(':').map(Number);
    return h * 3600 + m * 60 + s;
}

// The second the office shows at `atMs` on this machine's clock.
function officeSecond(state, skewMs, atMs) {
    return Math.max(0, Math.ceil((state.endsAt - skewMs - atMs) / 1000));
}

// Every change of a page's digits during the office's run `state`: each
// second shown is the one the office shows then, and each change to the
// next second is meant for the office's boundary: the timer that drew it
// was due within `toleranceMs` of it (a busy machine may run it later; how
// much later is reported, not judged), or, drawn by no timer, it came within
// `toleranceMs`. Returns the boundaries seen, the worst distance of a change
// meant for one, and the longest a timer ran late.
function checkRun(name, changes, state, skewMs) {
    let boundaries = 0, worst = 0, latest = 0;
    changes.forEach((change, i) => {
        if (!change.label.endsWith(' running')) return;
        const shown = secondsOf(change.label);
        const early = officeSecond(state, skewMs, change.at + toleranceMs);
        const late = officeSecond(state, skewMs, change.at - toleranceMs);
        if (shown < early || shown > late)
            throw new Error(`${name} showed ${change.label} at ${change.at}, when the office showed ${officeSecond(state, skewMs, change.at)} s`);
        const before = changes[i - 1];
        if (before && before.label.endsWith(' running') && secondsOf(before.label) === shown + 1) {
            const meant = change.due ?? change.at;
            const distance = meant - (state.endsAt - skewMs - shown * 1000);
            if (Math.abs(distance) > toleranceMs)
                throw new Error(`${name} changed to ${change.label} ${distance.toFixed(1)} ms from the office's second` +
                    (change.due === null ? '' : ` (its timer was due then, and ran ${(change.at - change.due).toFixed(1)} ms later)`));
            boundaries++;
            worst = Math.max(worst, Math.abs(distance));
            if (change.due !== null) latest = Math.max(latest, change.at - change.due);
        }
    });
    return { boundaries, worst, latest };
}

// The page's offset to the office's clock, as its status reports it, within
// the tolerance of the true one.
function checkOffset(name, status, trueOffsetMs) {
    const error = status.offset - trueOffsetMs;
    if (Math.abs(error) > toleranceMs)
        throw new Error(`${name}: offset ${status.offset} ms (round trip ${status.rtt} ms), ${error.toFixed(1)} ms from the true ${trueOffsetMs}`);
    return error;
}

// A case: a broker (run.sh), Chromium, an office on exam "maths"; `body`
// gets them and the page's address for an account.
async function runCase(body, { officeSkewMs = 0 } = {}) {
    const office = new Office({ exam: 'maths', skewMs: officeSkewMs });
    let browser = null;
    try {
        await office.connect();
        browser = await Browser.launch(process.env.WEB_BROKER_SPKI);
        const address = (fields = {}) => roomUrl({
            broker: process.env.WEB_BROKER_URL, exam: 'maths', user: 'room12',
            password: brokerAccount('room12'), ...fields });
        await body({ office, browser, address });
        log('passed');
    } catch (error) {
        log(`FAILED: ${error.stack}`);
        for (const page of browser?.pages ?? []) if (page.console.length) log('page console:', page.console.join('\n  '));
        process.exitCode = 1;
    } finally {
        await browser?.close();
        await office.close().catch(() => {});
    }
}

module.exports = { log, secondsOf, officeSecond, checkRun, checkOffset, runCase, toleranceMs };
