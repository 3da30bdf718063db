// A small exam office for the page's tests, on the office's account over
// the broker's TLS port: it publishes states as the desktop office's window
// does (START, PAUSE, RESUME, RESET), answers the rooms' clock probes as
// Session::answerProbe does, on a clock of its own (`skewMs` ahead of this
// machine's), and reads the rooms' retained statuses.
'use strict';

const mqtt = require('mqtt');
const fs = require('node:fs');
const crypto = require('node:crypto');

function brokerAccount(name) {
    return fs.readFileSync(`${process.env.BROKER_DIR}/accounts/${name}.pw`, 'utf8').split('\n')[0];
}

class Office {
    constructor({ exam, skewMs = 0, answers = true }) {
        this.exam = exam;
        this.skewMs = skewMs;
        this.answers = answers;
        this.lead = crypto.randomInt(1, 2 ** 48);
        this.seq = 0;
        this.state = null;
        this.statuses = new Map();  // "room/screen" -> status
        this.probesAnswered = 0;
    }
    now() { return Date.now() + this.skewMs; }

    async connect() {
        this.client = mqtt.connect(`mqtts://localhost:${process.env.BROKER_PORT}`, {
            ca: fs.readFileSync(process.env.BROKER_CA_FILE), username: 'office', password: brokerAccount('office'),
            clientId: `web-test-office-${this.lead}`, reconnectPeriod: 500, protocolVersion: 4,
        });
        const prefix = `talvenor/${this.exam}/rooms/`;
        this.client.on('message', (topic, payload) => {
            const arrived = this.now();
            const [room, leaf, screen] = topic.slice(prefix.length).split('/');
            if (leaf === 'ping' && this.answers) {
                const probe = JSON.parse(payload);
                this.client.publish(`${prefix}${room}/pong`, JSON.stringify(
                    { v: 1, id: probe.id, t1: probe.t1, t2: arrived, t3: this.now(), lead: this.lead }));
                this.probesAnswered++;
            } else if (leaf === 'status') {
                this.statuses.set(`${room}/${screen}`, payload.length ? JSON.parse(payload) : null);
            }
        });
        await new Promise((resolve, reject) => {
            this.client.once('connect', resolve);
            this.client.once('error', reject);
        });
        await this.client.subscribeAsync([`${prefix}+/ping`, `${prefix}+/status/+`], { qos: 1 });
    }

    publish(state) {
        this.state = { v: 1, minutes: 30, ...state, seq: ++this.seq, sentAt: this.now(), lead: this.lead };
        return this.client.publishAsync(`talvenor/${this.exam}/state`, JSON.stringify(this.state), { qos: 1, retain: true });
    }
    set(minutes) { return this.publish({ state: 'set', minutes }); }
    start(minutes) { return this.publish({ state: 'running', minutes, endsAt: this.now() + minutes * 60000 }); }
    pause() {
        const { minutes, endsAt } = this.state;
        return this.publish({ state: 'paused', minutes, msLeft: endsAt - this.now() });
    }
    resume() {
        const { minutes, msLeft } = this.state;
        return this.publish({ state: 'running', minutes, endsAt: this.now() + msLeft });
    }
    reset() { return this.set(this.state.minutes); }

    // The status of one of a room's screens.
    status(room, screen) { return this.statuses.get(`${room}/${screen}`) ?? null; }

    close() { return this.client.endAsync(); }
}

module.exports = { Office, brokerAccount };
