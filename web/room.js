// The room page: the exam's clock as a desktop room shows it, on any screen
// with a browser. The address's fragment names the broker, the exam and the
// room's account (it never reaches a server); exam_protocol.js reads the
// messages, room_link.js follows the office, this file draws, connects and
// keeps the screen on. Time left is read from the wall clock corrected by
// the office's offset at every redraw, never counted from ticks: a hidden
// tab's timers are throttled, and its first redraw when shown is right.
'use strict';

(() => {
    const P = ExamProtocol;
    const version = 'browser 1.0.0';
    const firstRetryMs = 1000;
    const longestRetryMs = 30000;
    // Mosquitto sends the retained state right after the subscription: an
    // exam still unheard of after this is not there, or not started yet.
    const noExamAfterMs = 5000;
    const $ = (id) => document.getElementById(id);
    // Writes only what changed: the page's work each second is the seconds'
    // two digits and their accessible name, not a new layout of everything.
    const setText = (id, text) => { if ($(id).textContent !== text) $(id).textContent = text; };
    const setAttribute = (id, name, value) => { if ($(id).getAttribute(name) !== value) $(id).setAttribute(name, value); };

    const storage = {
        get(key) { try { return localStorage.getItem(key); } catch { return null; } },
        set(key, value) { try { localStorage.setItem(key, value); } catch { /* a private window */ } },
    };
    const randomHex = (bytes) => Array.from(crypto.getRandomValues(new Uint8Array(bytes)),
        (b) => b.toString(16).padStart(2, '0')).join('');

    function readSettings() {
        const given = new URLSearchParams(location.hash.slice(1));
        const missing = ['broker', 'exam', 'user'].filter((key) => !given.get(key));
        if (missing.length)
            return { error: `This page's address must name the broker, the exam and the room's account, ` +
                `e.g. room.html#broker=wss://exams.school.example:8884&exam=maths&user=room12 (missing: ${missing.join(', ')}).` };
        let url;
        try { url = new URL(given.get('broker')); } catch { url = null; }
        const loopback = url && ['localhost', '127.0.0.1', '[::1]'].includes(url.hostname);
        if (!url || !(url.protocol === 'wss:' || (url.protocol === 'ws:' && loopback)))
            return { error: `The broker must be a wss:// address (plain ws:// only to this computer): "${given.get('broker')}".` };
        for (const key of ['exam', 'user', 'screen'])
            if (given.has(key) && !P.isLevel(given.get(key)))
                return { error: `The ${key} "${given.get(key)}" is not a valid name: up to ${P.rules.names.maxLength} characters, ` +
                    `without ${[...P.rules.names.forbiddenCharacters].join(' ')}.` };
        let screen = given.get('screen') || storage.get('talvenor-countdown.screen');
        if (!screen) {
            screen = `web-${randomHex(6)}`;
            storage.set('talvenor-countdown.screen', screen);
        }
        const passwordKey = `talvenor-countdown.password ${url.href} ${given.get('user')}`;
        const inAddress = given.get('password');
        return {
            broker: url.href, exam: given.get('exam'), user: given.get('user'), screen, passwordKey,
            password: inAddress ?? storage.get(passwordKey), passwordInAddress: inAddress !== null,
        };
    }

    const settings = readSettings();
    window.addEventListener('hashchange', () => location.reload());
    if (settings.error) {
        $('link').textContent = settings.error;
        return;
    }

    let state = null;           // the office's state as followed
    let shownBefore = null;     // the counter of the last redraw of a run, for its sounds
    let tick = null;
    // When START was pressed, the pause and where the finishes lie, as the
    // hall view keeps them; the texts in the device's locale.
    const timeline = new RoomFace.ExamTimeline();
    const format = RoomFace.formats();
    const statusEveryMs = P.rules.status.everySeconds * 1000;
    let reportedAt = 0;
    const conn = { client: null, up: false, everUp: false, refused: false, lostSince: null,
        retryAt: 0, delay: firstRetryMs, retry: null, upSince: 0 };

    const link = new RoomLinkParts.RoomLink(
        { exam: settings.exam, user: settings.user, screen: settings.screen, version },
        {
            clock: () => Date.now(),
            publish: (topic, text, retained) => conn.client?.publish(topic, text, { qos: retained ? 1 : 0, retain: retained }),
            // What the room shows is reported when it takes a state, and
            // every 10 s while counting, as a desktop room does.
            onState: (taken) => { state = taken; report(redraw()); },
            onOffset: () => redraw(),
            onLog: (line) => console.warn(line),
        });

    function report(shows) {
        reportedAt = Date.now();
        link.reportShown(shows);
    }

    // Draws the state as of now and returns what it shows ("00:29:55 running").
    // It draws again at the next second of the run and of the office's
    // clock, whose time of day the details show.
    function redraw() {
        clearTimeout(tick);
        const now = Date.now();
        const officeNow = now + link.offsetMs();
        let next = 1000 - (((officeNow % 1000) + 1000) % 1000) + 1;
        let shows = '';
        if (state) {
            const shown = P.shownAt(state, link.offsetMs(), now);
            const msLeft = { running: state.endsAt - officeNow, paused: state.msLeft, ended: 0 }[shown.phase];
            timeline.observe(shown.phase, msLeft ?? state.minutes * 60000, state.minutes * 60000, officeNow);
            const text = P.clockText(shown.counter);
            shows = `${text} ${shown.phase}`;
            setText('hhmm', text.slice(0, 5));
            setText('ss', text.slice(6));
            setAttribute('clock', 'class', P.colours(shown.counter, shown.phase));
            setAttribute('face', 'aria-label', shows);
            if (shown.phase === 'running' || shown.phase === 'ended') {
                const sounds = P.soundsCrossing(shownBefore, shown.counter);
                if (sounds) ring(sounds);
            }
            shownBefore = shown.phase === 'running' ? shown.counter : null;
            if (shown.nextChangeMs !== null) next = Math.min(next, shown.nextChangeMs - now);
            // A hidden page's timers are slowed down: its tens of seconds
            // may pass unseen, so the status also goes when one is due.
            if (shown.phase === 'running' &&
                (shown.counter % P.rules.status.everySeconds === 0 || now - reportedAt >= statusEveryMs))
                report(shows);
        }
        showDetails(now);
        showLink(now);
        tick = setTimeout(redraw, Math.max(0, next));
        return shows;
    }

    // The exam's details above the clock when the office sets them: the
    // centre, the title, today's date and the time of day (the office's
    // clock, as the run), when START was pressed and each paper's finishes
    // as times of day, to the second as the hall view writes them. A pause
    // moves the finishes on when the run resumes; after the run's end they
    // stay as they were last.
    let detailsShown = '';
    function showDetails(now) {
        const details = state?.details;
        if ($('details').hidden !== !details) $('details').hidden = !details;
        if (!details) return;
        const face = RoomFace.faceAt({ details, runMinutes: state.minutes, timeline, nowMs: now + link.offsetMs() }, format);
        setText('centre', details.centre);
        setText('title', details.title);
        setText('today', `${face.date} · ${face.timeOfDay}`);
        const rows = !timeline.started ? [] : [['Start', face.started],
            ...face.papers.map((paper) => [
                paper.title || 'Finish',
                ...paper.finishes.map((f) => (f.percent ? `+${f.percent} %: ` : '') + f.time)])];
        const key = JSON.stringify(rows);
        if (key === detailsShown) return;
        detailsShown = key;
        const table = $('finishes');
        table.replaceChildren();
        for (const [name, ...times] of rows) {
            const row = table.insertRow();
            const head = document.createElement('th');
            head.textContent = name;
            row.append(head);
            for (const time of times) row.insertCell().textContent = time;
        }
    }

    const clockTime = (date) => `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;

    function showLink(now) {
        const retryIn = `Trying again in ${Math.max(1, Math.ceil((conn.retryAt - now) / 1000))} s.`;
        let text;
        if (conn.refused)
            text = `The broker refused the password of ${settings.user}: type it below. ${retryIn}`;
        else if (!conn.up && conn.lostSince)
            text = `Link lost since ${clockTime(conn.lostSince)}. This screen keeps counting to the end it knows. ` +
                `${retryIn} If this lasts, check this device's network.`;
        else if (!conn.up && conn.retryAt)
            text = `Cannot reach the broker at ${settings.broker}: check the address and this device's network. ${retryIn}`;
        else if (settings.password === null)
            text = `Type the password of ${settings.user} below to join the exam.`;
        else if (!conn.up)
            text = 'Connecting to the broker…';
        else if (!state && link.waiting)
            text = "Measuring this screen's clock against the exam office's…";
        else if (!state && now - conn.upSince >= noExamAfterMs)
            text = `No exam named "${settings.exam}" on this broker yet: check the exam's name in this page's address, ` +
                'or wait for the exam office to start it.';
        else if (!state)
            text = 'Waiting for the exam office…';
        else if (timeline.pausedAt !== null)
            text = `Exam ${settings.exam} · room ${settings.user} · paused at ${format.time(timeline.pausedAt)} · following the exam office`;
        else
            text = `Exam ${settings.exam} · room ${settings.user} · following the exam office`;
        setText('link', text);
        const hidden = !(conn.refused || settings.password === null);
        if ($('join').hidden !== hidden) $('join').hidden = hidden;
    }

    function connect() {
        if (settings.password === null) return showLink(Date.now());
        const client = mqtt.connect(settings.broker, {
            clientId: `web-${settings.user}-${randomHex(6)}`, username: settings.user,
            password: settings.password, protocolVersion: 4, clean: true, keepalive: 30,
            connectTimeout: 10000, reconnectPeriod: 0, resubscribe: false,
            // The library's default keeps time in a worker made from a blob,
            // which the page's content policy does not allow.
            timerVariant: 'native',
            will: { topic: link.statusTopic(), payload: link.offlineStatus(), qos: 1, retain: true },
        });
        conn.client = client;
        let closed = false;
        client.on('connect', () => {
            Object.assign(conn, { up: true, everUp: true, refused: false, lostSince: null, retryAt: 0,
                delay: firstRetryMs, upSince: Date.now() });
            if (!settings.passwordInAddress) storage.set(settings.passwordKey, settings.password);
            client.subscribe(link.subscriptions(), { qos: 1 });
            link.connected(true);
            redraw();
        });
        client.on('message', (topic, payload) => link.message(topic, payload, Date.now()));
        client.on('error', (error) => {
            // CONNACK 4 and 5: a wrong password, or an account the broker does not know.
            if (error.code === 4 || error.code === 5) conn.refused = true;
        });
        client.on('close', () => {
            if (closed) return;
            closed = true;
            client.end(true);
            if (conn.up) conn.lostSince = new Date();
            conn.up = false;
            link.connected(false);
            // Rooms retry 1 s, then twice as long up to 30 s, ±20 % so that
            // a broker just back is not met by every room at once.
            const wait = conn.delay * (0.8 + 0.4 * Math.random());
            conn.delay = Math.min(conn.delay * 2, longestRetryMs);
            conn.retryAt = Date.now() + wait;
            conn.retry = setTimeout(connect, wait);
            redraw();
        });
    }

    function reconnectNow() {
        clearTimeout(conn.retry);
        const old = conn.client;
        conn.client = null;
        conn.delay = firstRetryMs;
        if (old) { old.removeAllListeners('close'); old.end(true); }
        if (conn.up) link.connected(false);
        conn.up = false;
        connect();
    }

    $('join').addEventListener('submit', (event) => {
        event.preventDefault();
        settings.password = $('password').value;
        settings.passwordInAddress = false;
        $('password').value = '';
        conn.refused = false;
        unlockSound();
        reconnectNow();
    });
    $('account').textContent = settings.user;

    // A page closed in order says so itself: the broker sends the last will
    // only for a connection that breaks.
    window.addEventListener('pagehide', () => {
        if (conn.up) conn.client.publish(link.statusTopic(), link.offlineStatus(), { qos: 0, retain: true });
        conn.client?.end();
    });

    // The screen kept on while the page is shown; a hidden page loses the
    // lock, and takes it again when shown. Without the Wake Lock API (a page
    // from plain http, an older browser), a silent video played in a loop
    // keeps it on (NoSleep.js); a browser may play it only once someone has
    // tapped the page, so the page tries again then.
    let wakeLock = null;
    let video = null;
    async function holdScreen() {
        if (!window.isSecureContext || !('wakeLock' in navigator)) {
            if (typeof NoSleep !== 'function') return note('screen', cannotHoldScreen);
            video ??= new NoSleep();
            if (video.noSleepVideo) video.noSleepVideo.muted = true;  // a muted video may play unasked
            if (video.isEnabled || document.visibilityState !== 'visible') return;
            try {
                await video.enable();
                note('screen', null);
            } catch {
                note('screen', cannotHoldScreen);
            }
            return;
        }
        if (document.visibilityState !== 'visible' || (wakeLock && !wakeLock.released)) return;
        try {
            wakeLock = await navigator.wakeLock.request('screen');
            note('screen', null);
        } catch (error) {
            note('screen', `The screen may go to sleep (${error.message}): turn the device's screen sleep off.`);
        }
    }

    const cannotHoldScreen = 'This browser cannot keep the screen on for this page (it needs https): ' +
        "turn the device's screen sleep off.";

    const notes = new Map();
    function note(key, text) {
        if (text) notes.set(key, text); else notes.delete(key);
        $('note').textContent = [...notes.values()].join(' ');
        $('note').hidden = notes.size === 0;
    }

    // Sounds: browsers play none before a person has clicked or typed on the
    // page, so the page asks for that once; a kiosk without a person stays silent.
    let audio = null;
    function unlockSound() {
        audio ??= new AudioContext();
        audio.resume().then(() => note('sound', null), () => {});
    }
    function ring(count) {
        if (!audio || audio.state !== 'running') return;
        for (let i = 0; i < count; i++) {
            const start = audio.currentTime + i * 0.6;
            const tone = new OscillatorNode(audio, { frequency: 880 });
            const level = new GainNode(audio, { gain: 0.3 });
            tone.connect(level).connect(audio.destination);
            tone.start(start);
            tone.stop(start + 0.35);
        }
    }
    for (const kind of ['pointerdown', 'keydown']) {
        document.addEventListener(kind, () => {
            unlockSound();
            holdScreen();
        });
    }
    note('sound', 'No sound until someone clicks or taps this page.');

    document.addEventListener('visibilitychange', () => {
        redraw();
        holdScreen();
    });

    holdScreen();
    connect();
    redraw();
})();
