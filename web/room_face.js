// What the room page writes beside its clock, as a desktop room's hall view
// writes it (window/hall/hall_face.cpp): the date and the time of day in the
// locale's long formats without the time zone, when START was pressed, since
// when the run is paused, and each paper's finishes as times of day. Pure:
// node's tests check it against the cases the hall view's tests use.
'use strict';

const RoomFace = (() => {
    const P = typeof ExamProtocol === 'object' ? ExamProtocol : require('./exam_protocol.js');

    // The exam's time line as the run shows it (countdown/exam_details.h):
    // exam seconds count from START and stand still while the run is paused,
    // so START stays where it was pressed, the finishes stay during a pause
    // and move on by the time lost when the run resumes. All times are
    // office time, in ms.
    class ExamTimeline {
        constructor() { this.reset(); }
        reset() {
            this.origin = null;      // where exam second 0 lies
            this.pausedAt = null;
            this.pausedElapsed = 0;
            this.startedAt = null;
        }
        // The run in `phase` ('set', 'running', 'paused', 'ended') with
        // `msLeft` of `runMs`, seen at `nowMs`.
        observe(phase, msLeft, runMs, nowMs) {
            const elapsedNow = runMs - msLeft;
            switch (phase) {
            case 'running':
                this.origin = nowMs - elapsedNow;
                this.pausedAt = null;
                break;
            case 'paused':
                if (this.pausedAt === null) {
                    this.pausedAt = nowMs;
                    this.pausedElapsed = elapsedNow;
                }
                if (this.origin === null) this.origin = nowMs - elapsedNow;
                break;
            case 'ended':
                // The end's second stays where the run put it.
                if (this.origin === null) this.origin = nowMs - runMs;
                this.pausedAt = null;
                break;
            default:
                this.reset();
                return;
            }
            if (this.startedAt === null) this.startedAt = this.origin;
        }
        get started() { return this.origin !== null; }
    }

    // The locale's long date (with the weekday) and its time of day to the
    // second without the zone, as the hall view writes them; `locale` and
    // `timeZone` undefined are the device's own.
    function formats(locale, timeZone) {
        const date = new Intl.DateTimeFormat(locale, { dateStyle: 'full', timeZone });
        const time = new Intl.DateTimeFormat(locale, { timeStyle: 'medium', timeZone });
        return { date: (ms) => date.format(ms), time: (ms) => time.format(ms) };
    }

    // The texts at `nowMs` (office time) of a run of `runMinutes` with
    // `details`, on `timeline`: the date, the time of day, the start and the
    // pause ('' when there is none), and each paper with its finishes, the
    // standard one first, then one per extra time.
    function faceAt({ details, runMinutes, timeline, nowMs }, format) {
        const face = {
            date: format.date(nowMs), timeOfDay: format.time(nowMs),
            started: timeline.started ? format.time(timeline.startedAt) : '',
            paused: timeline.pausedAt !== null ? format.time(timeline.pausedAt) : '',
            papers: [],
        };
        if (!timeline.started || !details) return face;
        face.papers = P.finishes(details, runMinutes, timeline.origin).map((paper) => ({
            title: paper.title,
            finishes: paper.at.map((f) => ({ percent: f.percent, time: format.time(f.atMs) })),
        }));
        return face;
    }

    return { ExamTimeline, formats, faceAt };
})();

if (typeof module === 'object') module.exports = RoomFace;
