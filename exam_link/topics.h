#pragma once

// The exam's topics. A room's topics carry its account name, so the broker's
// ACL (`pattern ... %u`) stops a room from writing as another.

#include <QString>

namespace exam_link::topics {

inline QString prefix(const QString& exam) { return QStringLiteral("talvenor/") + exam; }
inline QString state(const QString& exam) { return prefix(exam) + QStringLiteral("/state"); }
inline QString room(const QString& exam, const QString& name, const char* leaf)
{
    return prefix(exam) + QStringLiteral("/rooms/") + name + QLatin1Char('/') + QLatin1String(leaf);
}
inline QString status(const QString& exam, const QString& name) { return room(exam, name, "status"); }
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

}  // namespace exam_link::topics
