// A room's side of the exam link, by the desktop room's rules
// (exam_link/session.cpp): which states are taken, the clock of the office
// measured with rounds of probes, the room's status kept on the broker. The
// broker connection is handed in (publish, and the calls connected() and
// message()), and so are the clock and the timers, so node's tests drive it
// with one fake time.
'use strict';

const RoomLinkParts = (() => {
    const P = typeof ExamProtocol === 'object' ? ExamProtocol : require('./exam_protocol.js');

    // The desktop room's timing (link_rules.json's probes): rounds of
    // perRound probes spacingMs apart, every roundIntervalMs ± roundSpreadMs,
    // every unansweredRoundIntervalMs while none is answered; a running state
    // waits offsetWaitMs for the first offset, so that an office that answers
    // shows the right second straight away.
    const {
        perRound: probesPerRound, spacingMs: probeSpacingMs, roundIntervalMs, roundSpreadMs,
        unansweredRoundIntervalMs, offsetWaitMs, timeoutMs: probeTimeoutMs,
    } = P.rules.probes;
    const { probe: probeLeaf, answer: answerLeaf } = P.rules.topics;

    // A timer that calls `timeout` once or every interval; start() restarts it.
    function browserTimer(timeout, singleShot) {
        let handle = null;
        return {
            start(ms) {
                this.stop();
                handle = singleShot
                    ? setTimeout(() => { handle = null; timeout(); }, ms)
                    : setInterval(timeout, ms);
            },
            stop() {
                if (handle !== null) (singleShot ? clearTimeout : clearInterval)(handle);
                handle = null;
            },
            get active() { return handle !== null; },
        };
    }

    // Halves away from zero, as the desktop room rounds.
    const roundAway = (x) => Math.sign(x) * Math.round(Math.abs(x));

    // Random, exact in a JSON number, never 0: the office answers only the id.
    function randomId() {
        const words = new Uint32Array(2);
        globalThis.crypto.getRandomValues(words);
        return (words[0] & 0x1fffff) * 2 ** 32 + ((words[1] | 1) >>> 0);
    }

    // `options`: {exam, user, screen, version}; `hooks`: publish(topic,
    // text, retained), clock() (UTC ms), timer(fn, singleShot), and the
    // page's onState(state), onOffset(), onLog(line).
    class RoomLink {
        constructor(options, hooks) {
            this.options = options;
            this.hooks = hooks;
            this.clock = hooks.clock;
            this.up = false;
            this.lastSeq = 0;
            this.stateLead = null;         // the office of the last state taken
            this.shows = '';
            // The clock of the office whose state is shown, and of another
            // office that answers (one that takes over, or is about to).
            this.offset = new P.ClockOffsetEstimator();
            this.offsetLead = null;
            this.otherOffset = new P.ClockOffsetEstimator();
            this.otherLead = 0;
            this.followed = null;          // the running state, for the end the status reports
            this.pending = new Map();      // probe id -> t1, until answered
            this.probesLeft = 0;
            this.waiting = null;           // a running state that waits for the offset
            this.offsetWaitOver = false;
            const timer = hooks.timer ?? browserTimer;
            this.probeTimer = timer(() => this.sendProbe(), false);
            this.roundTimer = timer(() => { this.startProbeRound(); this.publishStatus(); }, false);
            this.offsetWait = timer(() => { this.offsetWaitOver = true; this.releaseWaitingState(); }, true);
        }

        subscriptions() {
            const { exam, user } = this.options;
            return [P.topics.state(exam), P.topics.room(exam, user, answerLeaf)];
        }
        statusTopic() { return P.topics.status(this.options.exam, this.options.user, this.options.screen); }
        offlineStatus() {
            return P.encodeStatus({ room: this.options.user, online: false, version: this.options.version });
        }
        offsetMs() { return this.offset.estimate()?.offset ?? 0; }
        hasOffset() { return this.offset.estimate() !== null; }

        connected(up) {
            this.up = up;
            if (up) {
                this.publishStatus();
                this.startProbeRound();
            } else {
                this.probeTimer.stop();
                this.roundTimer.stop();
            }
        }

        message(topic, payload, arrivedMs) {
            const { exam, user } = this.options;
            if (topic === P.topics.state(exam)) this.onState(payload);
            else if (topic === P.topics.room(exam, user, answerLeaf)) this.onAnswer(payload, arrivedMs);
        }

        log(what, reason) { this.hooks.onLog?.(`exam link: ignored ${what} - ${reason}`); }

        onState(payload) {
            const decoded = P.decodeState(payload);
            if (!decoded.value) return this.log('state', decoded.reason);
            const state = decoded.value;
            if (this.stateLead === state.lead && state.seq <= this.lastSeq) {
                if (state.seq < this.lastSeq) this.log('state', `sequence ${state.seq} older than ${this.lastSeq}`);
                return;
            }
            this.lastSeq = state.seq;
            this.stateLead = state.lead;
            this.followLead(state);
        }

        followLead(state) {
            if (state.takeover && this.followed) {
                // A new office asks where the end lies on its clock: the room
                // keeps the end it counts to and measures the new office's clock.
                if (this.up && !this.probeTimer.active) this.startProbeRound();
                return;
            }
            if (this.offsetLead !== state.lead) {
                // Another office: its clock is not the one measured so far.
                if (this.otherLead === state.lead && this.otherOffset.estimate()) {
                    this.offset = this.otherOffset.clone();
                } else {
                    this.offset.reset();
                    this.offsetWaitOver = false;
                }
                this.offsetLead = state.lead;
                this.otherOffset.reset();
                this.otherLead = 0;
            }
            const withoutOffset = !this.offset.estimate();
            if (withoutOffset && this.up && !this.probeTimer.active) this.startProbeRound();
            this.followed = state.phase === 'running' ? state : null;
            // A run read on a clock that may be off by any amount would show
            // a wrong second: the room waits for its offset.
            if (state.phase === 'running' && withoutOffset) {
                this.waiting = state;
                if (!this.offsetWaitOver && !this.offsetWait.active) this.offsetWait.start(offsetWaitMs);
                if (this.offsetWaitOver) this.releaseWaitingState();
                return;
            }
            this.waiting = null;
            this.offsetWait.stop();
            this.hooks.onState(state);
        }

        // Without an answer the office is not there: the run is shown on this
        // screen's own clock, but only where that clock puts it inside the run
        // as set; a clock far off keeps the room waiting for the office.
        releaseWaitingState() {
            if (!this.waiting) return;
            if (!this.offset.estimate()) {
                const left = this.waiting.endsAt - this.clock();
                if (left < -60000 || left > this.waiting.minutes * 60000 + 60000) return;
            }
            this.offsetWait.stop();
            const state = this.waiting;
            this.waiting = null;
            this.hooks.onState(state);
        }

        onAnswer(payload, arrivedMs) {
            const decoded = P.decodeAnswer(payload);
            if (!decoded.value) return this.log('offset answer', decoded.reason);
            const probe = decoded.value;
            // Only an answer to a probe of this page, not answered yet, in
            // time, with the time it was sent: anything else is another
            // screen's of this room, or made up.
            if (this.pending.get(probe.id) !== probe.t1) return;
            this.pending.delete(probe.id);
            if (arrivedMs - probe.t1 > probeTimeoutMs) return;
            if (this.offsetLead !== null && this.offsetLead !== probe.lead) {
                // Another office answers: measured apart, for the end it will ask for.
                if (this.otherLead !== probe.lead) {
                    this.otherOffset.reset();
                    this.otherLead = probe.lead;
                }
                const had = this.otherOffset.estimate() !== null;
                if (this.otherOffset.addSample(probe.t1, probe.t2, probe.t3, arrivedMs) && !had &&
                    this.otherOffset.estimate())
                    this.publishStatus();
                return;
            }
            this.offsetLead = probe.lead;
            const before = this.offset.estimate();
            if (!this.offset.addSample(probe.t1, probe.t2, probe.t3, arrivedMs))
                return this.log('offset answer', 'offset or round trip out of bounds');
            const after = this.offset.estimate();
            if (!after) return;
            if (!before) this.releaseWaitingState();
            if (!before || after.offset !== before.offset) {
                this.publishStatus();
                this.hooks.onOffset?.();
            }
        }

        startProbeRound() {
            this.probesLeft = probesPerRound;
            this.probeTimer.start(probeSpacingMs);
            this.sendProbe();
            // Drawn from 10 to 20 s, so rooms that came back together do not probe together.
            this.roundTimer.start(this.offset.estimate()
                ? roundIntervalMs - roundSpreadMs + Math.floor(Math.random() * (2 * roundSpreadMs + 1))
                : unansweredRoundIntervalMs);
        }

        sendProbe() {
            if (--this.probesLeft <= 0) this.probeTimer.stop();
            if (!this.up) return;
            const now = this.clock();
            for (const [id, t1] of this.pending)
                if (now - t1 > probeTimeoutMs || now < t1) this.pending.delete(id);
            const id = randomId();
            this.pending.set(id, now);
            this.hooks.publish(P.topics.room(this.options.exam, this.options.user, probeLeaf),
                P.encodeProbe(id, now), false);
        }

        reportShown(shows) {
            if (shows === this.shows) return;
            this.shows = shows;
            this.publishStatus();
        }

        // Where the exam's end lies on the clock of the office that answers,
        // as this room counts it: what a new office asks the rooms for.
        endOnOtherLead() {
            const own = this.offset.estimate();
            if (!this.followed || !own) return { lead: 0, endsAt: 0 };
            const other = this.otherOffset.estimate();
            if (this.otherLead !== 0 && other)
                return { lead: this.otherLead, endsAt: this.followed.endsAt + roundAway(other.offset - own.offset) };
            return { lead: this.followed.lead, endsAt: this.followed.endsAt };
        }

        publishStatus() {
            if (!this.up) return;
            const estimate = this.offset.estimate();
            this.hooks.publish(this.statusTopic(), P.encodeStatus({
                room: this.options.user, online: true, shows: this.shows,
                offset: estimate?.offset ?? 0, rtt: estimate?.roundTrip ?? -1,
                version: this.options.version, sentAt: this.clock(), ...this.endOnOtherLead(),
            }), true);
        }
    }

    return { RoomLink, randomId, browserTimer, probeTimeoutMs };
})();

if (typeof module === 'object') module.exports = RoomLinkParts;
