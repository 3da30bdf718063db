// The exam link's messages and clock offset as the desktop timers read and
// write them (exam_link/state_message.cpp, clock_offset.cpp, topics.h), and
// what a room shows of a state: pure functions and one small class, no page,
// no network, so that node's test runner checks them with the same cases.
'use strict';

const ExamProtocol = (() => {
    const formatVersion = 1;
    const maxMessageBytes = 4096;
    const minMinutes = 1;
    const maxMinutes = 180;
    // An end time lies at most the minutes set after its sending, on the
    // office's own clock, with this much to spare.
    const endSlackMs = 60 * 1000;
    const maxExactInteger = 2 ** 53 - 1;
    const phases = ['set', 'running', 'paused', 'ended'];
    const root = 'talvenor';
    const maxNameLength = 64;

    // One topic level that subscribes to nothing else: an exam's or an
    // account's name, a screen's key.
    function isLevel(name) {
        return typeof name === 'string' && name.length > 0 && name.length <= maxNameLength &&
            !/[/+#\u0000-\u001f\u007f-\u009f]/.test(name);
    }

    const topics = {
        state: (exam) => `${root}/${exam}/state`,
        room: (exam, user, leaf) => `${root}/${exam}/rooms/${user}/${leaf}`,
        status: (exam, user, screen) => `${root}/${exam}/rooms/${user}/status/${screen}`,
    };

    // Each refusal gives its one-line reason; the first one found counts.
    class Reader {
        constructor(object) { this.object = object; this.reason = ''; }
        fail(why) { if (!this.reason) this.reason = why; return false; }
        has(key, type) {
            const value = this.object[key];
            if (value === undefined) return this.fail(`missing field '${key}'`);
            if (typeof value !== type || value === null) return this.fail(`field '${key}' has the wrong type`);
            return true;
        }
        integer(key) {
            if (!this.has(key, 'number')) return false;
            const value = this.object[key];
            if (Math.floor(value) !== value || Math.abs(value) > maxExactInteger)
                return this.fail(`field '${key}' is not an integer`);
            return true;
        }
        optionalInteger(key) { return this.object[key] === undefined || this.integer(key); }
        text(key) { return this.has(key, 'string'); }
    }

    // Size, UTF-8, JSON, an object, the version: what every message is checked for first.
    function openMessage(bytes) {
        if (bytes.length > maxMessageBytes)
            return { reason: `${bytes.length} bytes, more than ${maxMessageBytes}` };
        let object;
        try {
            const text = typeof bytes === 'string' ? bytes : new TextDecoder('utf-8', { fatal: true }).decode(bytes);
            object = JSON.parse(text);
        } catch (error) {
            return { reason: `not JSON: ${error.message}` };
        }
        if (typeof object !== 'object' || object === null || Array.isArray(object))
            return { reason: 'not a JSON object' };
        const read = new Reader(object);
        if (!read.integer('v')) return { reason: read.reason };
        if (object.v !== formatVersion) return { reason: `unknown format version ${object.v}` };
        return { object };
    }

    // A state of the office: {phase, minutes, seq, sentAt, endsAt, msLeft,
    // lead, takeover}, checked on the office's own time line only, as a
    // room's clock may be off by any amount before it has measured the office's.
    function decodeState(bytes) {
        const { object, reason } = openMessage(bytes);
        if (!object) return { reason };
        const read = new Reader(object);
        if (!read.text('state') || !read.integer('minutes') || !read.integer('seq') ||
            !read.integer('sentAt') || !read.optionalInteger('lead'))
            return { reason: read.reason };
        const state = {
            phase: object.state, minutes: object.minutes, seq: object.seq, sentAt: object.sentAt,
            endsAt: 0, msLeft: 0, lead: object.lead ?? 0, takeover: object.takeover === true,
        };
        if (!phases.includes(state.phase))
            return { reason: `unknown state '${state.phase.slice(0, 20)}'` };
        if (state.minutes < minMinutes || state.minutes > maxMinutes)
            return { reason: `minutes ${state.minutes} outside ${minMinutes} to ${maxMinutes}` };
        if (state.phase === 'running') {
            if (!read.integer('endsAt')) return { reason: read.reason };
            state.endsAt = object.endsAt;
            const runLeft = state.endsAt - state.sentAt;
            if (runLeft > state.minutes * 60000 + endSlackMs)
                return { reason: `end time further from its sending than the ${state.minutes} minutes set` };
            if (runLeft < -endSlackMs)
                return { reason: `running, but its end was ${Math.trunc(-runLeft / 1000)} s before it was sent` };
        }
        if (state.phase === 'paused') {
            if (!read.integer('msLeft')) return { reason: read.reason };
            state.msLeft = object.msLeft;
            if (state.msLeft < 0 || state.msLeft > state.minutes * 60000)
                return { reason: `time left ${state.msLeft} ms outside the ${state.minutes} minutes set` };
        }
        state.details = detailsFrom(object.details);
        return { value: state };
    }

    // The exam's details as the office sets them for the hall (title, centre,
    // papers sat together, extra times), read tolerantly as the desktop rooms
    // do: whatever breaks their limits leaves none, and the run is followed
    // all the same.
    const detailLimits = { text: 80, papers: 6, minMinutes: 1, maxMinutes: 300, extras: 4, minExtra: 1, maxExtra: 200 };
    function detailsFrom(value) {
        if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
        const text = (t) => (t === undefined ? '' : typeof t === 'string' && t.length <= detailLimits.text ? t : null);
        const title = text(value.title), centre = text(value.centre);
        const papers = value.papers ?? [], extra = value.extra ?? [];
        if (title === null || centre === null || !Array.isArray(papers) || !Array.isArray(extra) ||
            papers.length > detailLimits.papers || extra.length > detailLimits.extras)
            return null;
        const read = papers.map((p) => ({ title: text(p?.title), minutes: p?.minutes }));
        if (read.some((p) => p.title === null || !Number.isInteger(p.minutes) ||
                p.minutes < detailLimits.minMinutes || p.minutes > detailLimits.maxMinutes) ||
            extra.some((e) => !Number.isInteger(e) || e < detailLimits.minExtra || e > detailLimits.maxExtra) ||
            new Set(extra).size !== extra.length)
            return null;
        if (!title && !centre && !read.length && !extra.length) return null;
        return { title, centre, papers: read, extra };
    }

    // Each paper's finishes as office time, for a run that started (its
    // exam seconds counting from) `startMs`: the standard one, then one per
    // extra time, rounded up to the whole second as the hall view does.
    function finishes(details, runMinutes, startMs) {
        const papers = details.papers.length ? details.papers : [{ title: '', minutes: runMinutes }];
        return papers.map((paper) => ({
            title: paper.title,
            minutes: paper.minutes,
            at: [0, ...details.extra].map((percent) => ({
                percent,
                atMs: startMs + Math.ceil(paper.minutes * 60 * (100 + percent) / 100) * 1000,
            })),
        }));
    }

    // Where the run's exam seconds start, as office time: a paused run's
    // start moves on with the time lost.
    function runStartMs(state, officeNowMs) {
        if (state.phase === 'running') return state.endsAt - state.minutes * 60000;
        if (state.phase === 'paused') return officeNowMs + state.msLeft - state.minutes * 60000;
        return null;
    }

    // The office's answer to a clock probe: {id, t1, t2, t3, lead}.
    function decodeAnswer(bytes) {
        const { object, reason } = openMessage(bytes);
        if (!object) return { reason };
        const read = new Reader(object);
        if (!read.integer('id') || !read.integer('t1') || !read.integer('t2') || !read.integer('t3') ||
            !read.optionalInteger('lead'))
            return { reason: read.reason };
        return { value: { id: object.id, t1: object.t1, t2: object.t2, t3: object.t3, lead: object.lead ?? 0 } };
    }

    const encodeProbe = (id, t1) => JSON.stringify({ v: formatVersion, id, t1 });

    function encodeStatus(status) {
        return JSON.stringify({
            v: formatVersion, room: status.room, online: status.online, shows: status.shows ?? '',
            offset: status.offset ?? 0, rtt: status.rtt ?? -1, version: status.version,
            sentAt: status.sentAt ?? 0, lead: status.lead ?? 0, endsAt: status.endsAt ?? 0,
        });
    }

    // How far the office's clock is from this screen's, NTP-style through the
    // broker; the shortest round trip of the recent samples decides, and a
    // sample that disagrees with the estimate waits for a second that agrees.
    class ClockOffsetEstimator {
        static keptSamples = 5;
        static maxOffsetMs = 366 * 24 * 3600 * 1000;
        static maxRoundTripMs = 10000;
        static agreementMarginMs = 100;

        constructor() { this.reset(); }
        reset() { this.samples = []; this.best = null; this.unconfirmed = null; }
        clone() {
            const copy = new ClockOffsetEstimator();
            copy.samples = [...this.samples];
            copy.best = this.best;
            copy.unconfirmed = this.unconfirmed;
            return copy;
        }
        estimate() { return this.best; }

        // False for a sample that cannot be real; it is dropped.
        addSample(t1, t2, t3, t4) {
            const roundTrip = (t4 - t1) - (t3 - t2);
            if (t4 < t1 || t3 < t2 || roundTrip < 0 || roundTrip > ClockOffsetEstimator.maxRoundTripMs)
                return false;
            const offset = ((t2 - t1) + (t3 - t4)) / 2;
            if (Math.abs(offset) > ClockOffsetEstimator.maxOffsetMs) return false;
            const sample = { offset, roundTrip };
            if (!this.best || agree(sample, this.best)) {
                this.unconfirmed = null;
                this.take(sample);
            } else if (this.unconfirmed && agree(sample, this.unconfirmed)) {
                // Confirmed: the samples of the clock as it was say nothing now.
                this.samples = [];
                this.take(this.unconfirmed);
                this.take(sample);
                this.unconfirmed = null;
            } else {
                this.unconfirmed = sample;
            }
            return true;
        }
        take(sample) {
            this.samples.push(sample);
            if (this.samples.length > ClockOffsetEstimator.keptSamples) this.samples.shift();
            this.best = this.samples.reduce((a, b) => (b.roundTrip < a.roundTrip ? b : a));
        }
    }

    function agree(a, b) {
        return Math.abs(a.offset - b.offset) <=
            (a.roundTrip + b.roundTrip) / 2 + ClockOffsetEstimator.agreementMarginMs;
    }

    // What a room shows of a state at `nowMs` on its own clock, the office's
    // clock being `offsetMs` ahead: the whole seconds left as the office
    // counts them (a run's second changes on the office's second boundaries),
    // the phase as the status names it, and when the next second begins.
    function shownAt(state, offsetMs, nowMs) {
        switch (state.phase) {
        case 'running': {
            const left = state.endsAt - offsetMs - nowMs;
            if (left <= 0) return { counter: 0, phase: 'ended', nextChangeMs: null };
            // A screen whose offset errs by a few ms late would show one
            // second more than the office ever shows at START.
            const counter = Math.min(Math.ceil(left / 1000), state.minutes * 60);
            return { counter, phase: 'running', nextChangeMs: nowMs + left - (counter - 1) * 1000 };
        }
        case 'paused':
            if (state.msLeft <= 0) return { counter: 0, phase: 'ended', nextChangeMs: null };
            return { counter: Math.ceil(state.msLeft / 1000), phase: 'paused', nextChangeMs: null };
        case 'ended':
            return { counter: 0, phase: 'ended', nextChangeMs: null };
        default:
            return { counter: state.minutes * 60, phase: 'set', nextChangeMs: null };
        }
    }

    const two = (n) => String(n).padStart(2, '0');
    function clockText(counter) {
        return `${two(Math.floor(counter / 3600))}:${two(Math.floor(counter / 60) % 60)}:${two(counter % 60)}`;
    }

    // The desktop window's colours: blue on white, red on white from 900 s,
    // yellow on red from 300 s; a timer that is only set is blue on white.
    function colours(counter, phase) {
        if (phase === 'set' || counter > 900) return 'normal';
        return counter > 300 ? 'warning' : 'alarm';
    }

    // The sounds of a second passed live: one at 900 and at 300, five at zero.
    function soundsCrossing(before, after) {
        if (before === null || after >= before || before - after > 2) return 0;
        if (after <= 0) return 5;
        return [900, 300].some((mark) => before > mark && after <= mark) ? 1 : 0;
    }

    return {
        formatVersion, maxMessageBytes, maxExactInteger, isLevel, topics, decodeState, decodeAnswer,
        encodeProbe, encodeStatus, ClockOffsetEstimator, shownAt, clockText, colours, soundsCrossing,
        finishes, runStartMs,
    };
})();

if (typeof module === 'object') module.exports = ExamProtocol;
