/*
 * Turns exam states, room statuses and clock probes into compact JSON and back. Each decoder first
 * runs openMessage, which checks size, syntax and format version, then pulls its fields through a
 * Reader and returns either the value or the reason for the first failure. Ranges are checked on
 * decoding only; the encoders write what they are given. Exam details are the exception to strict
 * reading: a fault there empties them, and the state still counts. The key strings are shared by
 * each encoder and its decoder, so they must change together.
 */
#include "state_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <QJsonParseError>
#include <cmath>

namespace exam_link {

namespace {

// Typed access to one message's fields. Each method returns false on failure, so a decoder can
// chain its reads with || and stop at the first bad field, whose reason stays here.
struct Reader {
    // A reference, not a copy: the object must outlive the Reader, so the decoders keep theirs in
    // a local declared before it.
    const QJsonObject& object;
    QString reason;

    bool has(const char* key, QJsonValue::Type type)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        // A JSON null is a present value, so it is reported as a wrong type, not as a missing
        // field.
        if (value.isUndefined())
            return fail(QStringLiteral("missing field '%1'").arg(QLatin1String(key)));
        if (value.type() != type)
            return fail(QStringLiteral("field '%1' has the wrong type").arg(QLatin1String(key)));
        return true;
    }
    bool integer(const char* key, qint64& out)
    {
        if (!has(key, QJsonValue::Double))
            return false;
        const double value = object.value(QLatin1String(key)).toDouble();
        // JSON numbers arrive as doubles. A fraction such as 1.5 fails because its floor is 1, and
        // the size limit comes before the cast, which is undefined for a double that does not fit
        // a qint64.
        if (std::floor(value) != value || std::fabs(value) > static_cast<double>(maxExactInteger))
            return fail(QStringLiteral("field '%1' is not an integer").arg(QLatin1String(key)));
        out = static_cast<qint64>(value);
        return true;
    }
    // A field newer than the format's first version: absent leaves `out` as it is.
    bool optionalInteger(const char* key, qint64& out)
    {
        // Only absence is forgiven: a field that is there with a wrong type or a fraction still
        // fails the message.
        return object.value(QLatin1String(key)).isUndefined() || integer(key, out);
    }
    bool number(const char* key, double& out)
    {
        if (!has(key, QJsonValue::Double))
            return false;
        out = object.value(QLatin1String(key)).toDouble();
        return true;
    }
    bool text(const char* key, QString& out)
    {
        if (!has(key, QJsonValue::String))
            return false;
        out = object.value(QLatin1String(key)).toString();
        return true;
    }
    bool fail(const QString& why)
    {
        if (reason.isEmpty())
            reason = why;
        return false;
    }
};

// Size, JSON, an object, the version: what every message is checked for first.
std::optional<QJsonObject> openMessage(const QByteArray& bytes, QString& reason)
{
    // Checked before parsing, so an oversized message costs no JSON work.
    if (bytes.size() > maxMessageBytes) {
        reason = QStringLiteral("%1 bytes, more than %2").arg(bytes.size()).arg(maxMessageBytes);
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        reason = QStringLiteral("not JSON: ") + error.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        reason = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    QJsonObject object = document.object();
    Reader read{object, {}};
    qint64 version = 0;
    if (!read.integer("v", version)) {
        reason = read.reason;
        return std::nullopt;
    }
    // Only an exact match passes, so raising formatVersion makes messages of the previous number
    // unreadable to this side.
    if (version != formatVersion) {
        reason = QStringLiteral("unknown format version %1").arg(version);
        return std::nullopt;
    }
    return object;
}

// Searches through phaseName, so both directions share one spelling. A new phase must join this
// list too, or it could be sent but would be refused as unknown on arrival.
std::optional<ExamPhase> phaseFromName(const QString& name)
{
    for (const ExamPhase phase :
         {ExamPhase::Set, ExamPhase::Running, ExamPhase::Paused, ExamPhase::Ended})
        if (name == phaseName(phase))
            return phase;
    return std::nullopt;
}

QJsonObject detailsObject(const countdown::ExamDetails& details)
{
    QJsonArray papers;
    for (const countdown::Paper& paper : details.papers)
        papers.append(QJsonObject{{"title", QString::fromStdString(paper.title)},
                                  {"minutes", paper.minutes}});
    QJsonArray extra;
    for (const int percent : details.extraPercents)
        extra.append(percent);
    return {{"title", QString::fromStdString(details.title)},
            {"centre", QString::fromStdString(details.centre)},
            {"papers", papers},
            {"extra", extra}};
}

// A text field of the details: absent is empty, anything but text is wrong.
bool detailText(const QJsonValue& value, std::string& out)
{
    if (value.isUndefined())
        return true;
    // toString gives an empty string for a value of another type, so the type check on the return
    // is what tells a wrong field from an empty one.
    out = value.toString().toStdString();
    return value.isString();
}

bool wholeNumber(const QJsonValue& value, int& out)
{
    // The clamp keeps the cast to int within range: 5e9 is stored as 1000000 and still returns
    // true, so no range is judged here. A value that is not a number becomes -1, which is whole,
    // hence the separate isDouble check.
    const double number = value.toDouble(-1);
    out = int(std::clamp(number, -1.0, 1e6));
    return value.isDouble() && std::floor(number) == number;
}

// Tolerant: whatever is not as written here, a field of another type among
// it, leaves the details empty, as it does on the room page.
countdown::ExamDetails detailsFrom(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue papers = object.value(QStringLiteral("papers"));
    const QJsonValue extra = object.value(QStringLiteral("extra"));
    countdown::ExamDetails details;
    // toObject and toArray turn a wrong type into something empty, which would look like an absent
    // field; the types are therefore tested on the values themselves.
    if (!value.isObject() || !detailText(object.value(QStringLiteral("title")), details.title) ||
        !detailText(object.value(QStringLiteral("centre")), details.centre) ||
        !(papers.isUndefined() || papers.isArray()) || !(extra.isUndefined() || extra.isArray()))
        return {};
    // An absent list reads as an empty array and skips the loop. Within a paper the title may be
    // absent but the minutes may not, and one bad paper discards the details as a whole.
    for (const QJsonValue paper : papers.toArray()) {
        countdown::Paper read;
        if (!paper.isObject() || !detailText(paper.toObject().value(QStringLiteral("title")), read.title) ||
            !wholeNumber(paper.toObject().value(QStringLiteral("minutes")), read.minutes))
            return {};
        details.papers.push_back(read);
    }
    for (const QJsonValue percent : extra.toArray()) {
        int read = 0;
        if (!wholeNumber(percent, read))
            return {};
        details.extraPercents.push_back(read);
    }
    // Details that read well but that detailsProblem objects to are dropped whole as well, never
    // passed on in part.
    return countdown::detailsProblem(details) ? countdown::ExamDetails{} : details;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// These words are the wire format and also end the line shownText builds, so changing one changes
// both. A value outside the enumerators gives an empty name.
QString phaseName(ExamPhase phase)
{
    switch (phase) {
    case ExamPhase::Set: return QStringLiteral("set");
    case ExamPhase::Running: return QStringLiteral("running");
    case ExamPhase::Paused: return QStringLiteral("paused");
    case ExamPhase::Ended: return QStringLiteral("ended");
    }
    return {};
}

QByteArray encodeState(const ExamState& state)
{
    QJsonObject object{{"v", formatVersion},
                       {"state", phaseName(state.phase)},
                       {"minutes", state.minutes},
                       {"seq", static_cast<double>(state.sequence)},
                       {"sentAt", static_cast<double>(state.sentAtMs)}};
    // The end time goes out only while running and the time left only while paused, the same
    // phases in which decodeState demands them.
    if (state.phase == ExamPhase::Running)
        object.insert(QStringLiteral("endsAt"), static_cast<double>(state.endsAtMs));
    if (state.phase == ExamPhase::Paused)
        object.insert(QStringLiteral("msLeft"), static_cast<double>(state.msLeft));
    // A zero lead, a false takeover and empty details are left out; decodeState accepts their
    // absence.
    if (state.lead != 0)
        object.insert(QStringLiteral("lead"), static_cast<double>(state.lead));
    if (state.takeover)
        object.insert(QStringLiteral("takeover"), true);
    if (!state.details.empty())
        object.insert(QStringLiteral("details"), detailsObject(state.details));
    return compact(object);
}

Decoded<ExamState> decodeState(const QByteArray& bytes)
{
    QString reason;
    const std::optional<QJsonObject> object = openMessage(bytes, reason);
    if (!object)
        return {std::nullopt, reason};
    Reader read{*object, {}};
    ExamState state;
    QString name;
    qint64 minutes = 0;
    if (!read.text("state", name) || !read.integer("minutes", minutes) ||
        !read.integer("seq", state.sequence) || !read.integer("sentAt", state.sentAtMs) ||
        !read.optionalInteger("lead", state.lead))
        return {std::nullopt, read.reason};
    // Absent, or anything but a boolean, reads as false, so an ordinary state needs no such field.
    state.takeover = object->value(QStringLiteral("takeover")).toBool(false);
    state.details = detailsFrom(object->value(QStringLiteral("details")));
    const std::optional<ExamPhase> phase = phaseFromName(name);
    if (!phase)
        return {std::nullopt, QStringLiteral("unknown state '%1'").arg(name.left(20))};
    state.phase = *phase;
    // Tested while still a qint64, before the narrowing to int, and before the time checks below
    // use the minutes as their bound.
    if (minutes < minMinutes || minutes > maxMinutes)
        return {std::nullopt, QStringLiteral("minutes %1 outside %2 to %3")
                                  .arg(minutes).arg(minMinutes).arg(maxMinutes)};
    state.minutes = static_cast<int>(minutes);
    if (state.phase == ExamPhase::Running) {
        if (!read.integer("endsAt", state.endsAtMs))
            return {std::nullopt, read.reason};
        // Both times come from the sender's clock, so the receiver's own clock plays no part and a
        // retained state can still pass when read much later. With 30 minutes set, sentAt 1000000
        // and endsAt 2800000 leave 1800000 ms, exactly the full run; endSlackMs is allowed beyond
        // either end.
        const qint64 runLeft = state.endsAtMs - state.sentAtMs;
        if (runLeft > state.minutes * 60000LL + endSlackMs)
            return {std::nullopt, QStringLiteral("end time further from its sending than the %1 minutes set")
                                      .arg(state.minutes)};
        if (runLeft < -endSlackMs)
            return {std::nullopt, QStringLiteral("running, but its end was %1 s before it was sent")
                                      .arg(-runLeft / 1000)};
    }
    if (state.phase == ExamPhase::Paused) {
        if (!read.integer("msLeft", state.msLeft))
            return {std::nullopt, read.reason};
        // No slack here, as a time left involves no clock: with 30 minutes set, 0 and 1800000 pass
        // and 1800001 is refused.
        if (state.msLeft < 0 || state.msLeft > state.minutes * 60000LL)
            return {std::nullopt, QStringLiteral("time left %1 ms outside the %2 minutes set")
                                      .arg(state.msLeft).arg(state.minutes)};
    }
    return {state, {}};
}

QByteArray encodeStatus(const RoomStatus& status)
{
    // Unlike a state, a status writes its fields even when they are zero; a zero lead or endsAt
    // tells the office that the room has no end to report.
    return compact(QJsonObject{{"v", formatVersion},
                               {"room", status.room},
                               {"online", status.online},
                               {"shows", status.shows},
                               {"offset", status.offsetMs},
                               {"rtt", status.roundTripMs},
                               {"version", status.version},
                               {"sentAt", static_cast<double>(status.sentAtMs)},
                               {"lead", static_cast<double>(status.lead)},
                               {"endsAt", static_cast<double>(status.endsAtMs)}});
}

Decoded<RoomStatus> decodeStatus(const QByteArray& bytes)
{
    QString reason;
    const std::optional<QJsonObject> object = openMessage(bytes, reason);
    if (!object)
        return {std::nullopt, reason};
    Reader read{*object, {}};
    RoomStatus status;
    // The room must be present although Session replaces it with the name from the topic. The
    // round trip may be negative: a room without an estimate sends -1.
    if (!read.text("room", status.room) || !read.has("online", QJsonValue::Bool) ||
        !read.text("shows", status.shows) || !read.number("offset", status.offsetMs) ||
        !read.number("rtt", status.roundTripMs) || !read.text("version", status.version) ||
        !read.integer("sentAt", status.sentAtMs) || !read.optionalInteger("lead", status.lead) ||
        !read.optionalInteger("endsAt", status.endsAtMs))
        return {std::nullopt, read.reason};
    // Reader has no getter for booleans; the type was confirmed by has above, so toBool cannot
    // fall back to its default here.
    status.online = object->value(QStringLiteral("online")).toBool();
    return {status, {}};
}

// A request carries the id and t1; an answer repeats them and adds the office's t2, t3 and lead.
// The room matches both id and t1 against its pending probes, so they must come back unchanged.
QByteArray encodeProbe(const ClockProbe& probe, bool answer)
{
    QJsonObject object{{"v", formatVersion},
                       {"id", static_cast<double>(probe.id)},
                       {"t1", static_cast<double>(probe.requestMs)}};
    if (answer) {
        object.insert(QStringLiteral("t2"), static_cast<double>(probe.receivedMs));
        object.insert(QStringLiteral("t3"), static_cast<double>(probe.repliedMs));
        object.insert(QStringLiteral("lead"), static_cast<double>(probe.lead));
    }
    return compact(object);
}

Decoded<ClockProbe> decodeProbe(const QByteArray& bytes, bool answer)
{
    QString reason;
    const std::optional<QJsonObject> object = openMessage(bytes, reason);
    if (!object)
        return {std::nullopt, reason};
    Reader read{*object, {}};
    ClockProbe probe;
    if (!read.integer("id", probe.id) || !read.integer("t1", probe.requestMs))
        return {std::nullopt, read.reason};
    // The flag must fit the direction: a request read as an answer fails on the missing t2. Only
    // the lead may be absent from an answer.
    if (answer && (!read.integer("t2", probe.receivedMs) || !read.integer("t3", probe.repliedMs) ||
                   !read.optionalInteger("lead", probe.lead)))
        return {std::nullopt, read.reason};
    return {probe, {}};
}

}  // namespace exam_link
