// The room page's cost while it follows a running exam: the CPU time of
// headless Chromium's whole process group over SECONDS with the page at
// 1920x1080, beside the same browser showing an empty page for as long.
// Run by bench/parts/page.py through tests/web/run.sh (the tests' broker);
// prints one line "figures {json}".
'use strict';

const fs = require('node:fs');
const { sleep } = require('../tests/web/lib/browser.js');
const { runCase } = require('../tests/web/lib/checks.js');

const seconds = Number(process.env.PAGE_BENCH_SECONDS || 60);
const ticksPerSecond = 100;  // USER_HZ on Linux

// utime + stime of every process in the group, in seconds.
function groupCpu(group) {
    let ticks = 0;
    for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
        let stat;
        try { stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch { continue; }
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        if (Number(fields[2]) === group) ticks += Number(fields[11]) + Number(fields[12]);
    }
    return ticks / ticksPerSecond;
}

async function measure(browser, url, ready) {
    const page = await browser.open(url);
    await ready(page);
    await sleep(2000);  // past the page's start
    const before = groupCpu(browser.child.pid);
    await sleep(seconds * 1000);
    const used = groupCpu(browser.child.pid) - before;
    await browser.closePage(page);
    return used / seconds * 100;  // % of one core
}

runCase(async ({ office, browser, address }) => {
    await office.start(90);
    const blank = await measure(browser, 'about:blank', async () => {});
    const page = await measure(browser, address(),
        (p) => p.waitShown('the run', 10000, (s) => s.label.endsWith(' running')));
    console.log(`figures ${JSON.stringify({ seconds, blank, page })}`);
});
