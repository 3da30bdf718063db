#pragma once

// The exam's topics. A room's topics carry its account name, so the broker's
// ACL (`pattern ... %u`) stops a room from writing as another:
//
//   talvenor/<exam>/state                          the office's run (retained)
//   talvenor/<exam>/rooms/<room>/status/<screen>   one window of the room (retained)
//   talvenor/<exam>/rooms/<room>/ping              the room's clock probes
//   talvenor/<exam>/rooms/<room>/pong              the office's answers
//
// A room may have several windows on one account (two projectors in a hall):
// each has a status of its own, under a screen key that is one topic level.

#include <QRegularExpression>
#include <QString>

namespace exam_link::topics {

inline constexpr char root[] = "talvenor";
// An exam's or an account's name, each one level of its topics.
inline constexpr int maxNameLength = 64;

// One topic level that subscribes to nothing else: no separator, no
// wildcard, no control character.
inline bool isLevel(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[/+#\\x{0}-\\x{1f}\\x{7f}-\\x{9f}]"));
    return !name.isEmpty() && name.size() <= maxNameLength && !name.contains(forbidden);
}

inline QString prefix(const QString& exam) { return QLatin1String(root) + QLatin1Char('/') + exam; }
inline QString state(const QString& exam) { return prefix(exam) + QStringLiteral("/state"); }
inline QString room(const QString& exam, const QString& name, const char* leaf)
{
    return prefix(exam) + QStringLiteral("/rooms/") + name + QLatin1Char('/') + QLatin1String(leaf);
}
inline QString status(const QString& exam, const QString& name, const QString& screen)
{
    return room(exam, name, "status") + QLatin1Char('/') + screen;
}
inline QString probe(const QString& exam, const QString& name) { return room(exam, name, "ping"); }
inline QString answer(const QString& exam, const QString& name) { return room(exam, name, "pong"); }

// The room's name in one of its topics, or empty when `topic` is not of that
// kind: rooms/<name>/<leaf> under the exam's prefix.
inline QString roomOf(const QString& topic, const QString& exam, const char* leaf)
{
    const QString head = prefix(exam) + QStringLiteral("/rooms/");
    const QString tail = QLatin1Char('/') + QLatin1String(leaf);
    if (!topic.startsWith(head) || !topic.endsWith(tail))
        return {};
    const QString name = topic.mid(head.size(), topic.size() - head.size() - tail.size());
    return name.contains(QLatin1Char('/')) ? QString() : name;
}

// The room and the screen of a status topic: rooms/<name>/status/<screen>;
// both empty when `topic` is not one.
struct StatusPlace {
    QString room;
    QString screen;
};
inline StatusPlace statusOf(const QString& topic, const QString& exam)
{
    const int cut = topic.lastIndexOf(QLatin1Char('/'));
    if (cut < 0)
        return {};
    const QString room = roomOf(topic.left(cut), exam, "status");
    const QString screen = topic.mid(cut + 1);
    if (room.isEmpty() || screen.isEmpty())
        return {};
    return {room, screen};
}

}  // namespace exam_link::topics
