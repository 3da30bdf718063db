// The exam link's messages and clock offset as the desktop timers read and
// write them (exam_link/state_message.cpp, clock_offset.cpp, topics.h), and
// what a room shows of a state: pure functions and one small class, no page,
// no network, so that node's test runner checks them with the same cases.
// The limits, the names, the topics and the probes' timing are the link's
// rules (link_rules.js, made from exam_link/link_rules.json), which the
// desktop timers are built with.
'use strict';

const ExamProtocol = (() => {
    const rules = typeof LinkRules === 'object' ? LinkRules : require('./link_rules.js');
    const { formatVersion, maxMessageBytes, minMinutes, maxMinutes, endSlackMs } = rules.message;
    // An end time lies at most the minutes set after its sending, on the
    // office's own clock, with endSlackMs to spare.
    const maxExactInteger = 2 ** 53 - 1;
    const phases = ['set', 'running', 'paused', 'ended'];

    const inRanges = (code, ranges) => ranges.some(([first, last]) => code >= first && code <= last);

    // One topic level that subscribes to nothing else: an exam's or an
    // account's name, a screen's key.
    function isLevel(name) {
        const { maxLength, forbiddenCharacters, forbiddenCodes } = rules.names;
        if (typeof name !== 'string' || name.length === 0 || name.length > maxLength) return false;
        for (const c of name) {
            const code = c.codePointAt(0);
            if ((code < 0x80 && forbiddenCharacters.includes(c)) || inRanges(code, forbiddenCodes)) return false;
        }
        return true;
    }

    const { root, rooms } = rules.topics;
    const topics = {
        state: (exam) => `${root}/${exam}/${rules.topics.state}`,
        room: (exam, user, leaf) => `${root}/${exam}/${rooms}/${user}/${leaf}`,
        status: (exam, user, screen) => `${root}/${exam}/${rooms}/${user}/${rules.topics.status}/${screen}`,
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
    // do: whatever breaks their limits, or is of another type, leaves none,
    // and the run is followed all the same.
    const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
    // A text of the details: absent is empty; null for one that breaks the limits.
    function detailText(text) {
        if (text === undefined) return '';
        if (typeof text !== 'string' || text.length > rules.details.maxTextLength) return null;
        for (const c of text)
            if (inRanges(c.codePointAt(0), rules.details.textForbiddenCodes)) return null;
        return text;
    }
    function detailsFrom(value) {
        const limits = rules.details;
        if (!isObject(value)) return null;
        const title = detailText(value.title), centre = detailText(value.centre);
        const papers = value.papers === undefined ? [] : value.papers;
        const extra = value.extra === undefined ? [] : value.extra;
        if (title === null || centre === null || !Array.isArray(papers) || !Array.isArray(extra) ||
            papers.length > limits.maxPapers || extra.length > limits.maxExtraTimes)
            return null;
        const read = papers.map((p) => (isObject(p) ? { title: detailText(p.title), minutes: p.minutes } : { title: null }));
        if (read.some((p) => !p.title || !Number.isInteger(p.minutes) ||
                p.minutes < limits.minPaperMinutes || p.minutes > limits.maxPaperMinutes) ||
            extra.some((e) => !Number.isInteger(e) || e < limits.minExtraPercent || e > limits.maxExtraPercent) ||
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
        static keptSamples = rules.clockOffset.keptSamples;
        static maxOffsetMs = rules.clockOffset.maxOffsetMs;
        static maxRoundTripMs = rules.clockOffset.maxRoundTripMs;
        static agreementMarginMs = rules.clockOffset.agreementMarginMs;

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
        rules, formatVersion, maxMessageBytes, maxExactInteger, isLevel, topics, decodeState, decodeAnswer,
        encodeProbe, encodeStatus, ClockOffsetEstimator, shownAt, clockText, colours, soundsCrossing,
        finishes,
    };
})();

if (typeof module === 'object') module.exports = ExamProtocol;
