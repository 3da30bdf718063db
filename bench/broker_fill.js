// One room account fills the broker: COUNT retained statuses of 3.5 kB under
// as many screen names, while the office publishes its state every 50 ms and
// another room measures how late each state arrives. Prints one JSON line:
// the delays' p50 and p99 before and during the flood. Run by broker_fill.sh.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const mqtt = require(path.join(__dirname, '../tests/web/node_modules/mqtt'));

const count = Number(process.argv[2] ?? 20000);
const url = `mqtt://127.0.0.1:${process.env.BROKER_PLAIN_PORT}`;
const password = (account) => fs.readFileSync(`${process.env.BROKER_DIR}/accounts/${account}.pw`, 'utf8').split('\n')[0];
const join = (account) => mqtt.connectAsync(url, { username: account, password: password(account), clientId: `fill-${account}`, protocolVersion: 4 });
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const percentile = (values, p) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] : null;
};

async function main() {
    const [room, office, watcher] = [await join('room12'), await join('office'), await join('room14')];
    let delays = [];
    watcher.on('message', (topic, payload) => delays.push(Date.now() - JSON.parse(payload).at));
    await watcher.subscribeAsync('talvenor/fill/state', { qos: 1 });
    const states = setInterval(() => office.publish('talvenor/fill/state',
        JSON.stringify({ v: 1, at: Date.now() }), { qos: 1, retain: true }), 50);
    await sleep(3000);
    const before = delays;
    delays = [];
    const started = Date.now();
    const shows = 'x'.repeat(3500);
    for (let i = 0; i < count; i += 200) {
        const batch = [];
        for (let j = i; j < Math.min(count, i + 200); j++)
            batch.push(room.publishAsync(`talvenor/fill/rooms/room12/status/s${j}`,
                JSON.stringify({ v: 1, room: 'room12', shows }), { qos: 1, retain: true }));
        await Promise.all(batch);
    }
    const seconds = (Date.now() - started) / 1000;
    clearInterval(states);
    await sleep(200);
    console.log(JSON.stringify({
        sent: count, seconds,
        before: { p50: percentile(before, 0.5), p99: percentile(before, 0.99), n: before.length },
        during: { p50: percentile(delays, 0.5), p99: percentile(delays, 0.99), n: delays.length },
    }));
    await Promise.all([room, office, watcher].map((c) => c.endAsync()));
}

main().catch((error) => { console.error(error); process.exit(1); });
