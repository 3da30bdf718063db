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

#include <QString>
#include <string_view>

#include "link_rules.h"

namespace exam_link::topics {

// The names and their rules are the link's, which the room page shares
// (link_rules.h, from exam_link/link_rules.json).
inline constexpr const char* root = link_rules::topics::root;
// An exam's or an account's name, each one level of its topics.
inline constexpr int maxNameLength = link_rules::names::maxLength;

// One topic level that subscribes to nothing else: no separator, no
// wildcard, no control character.
inline bool isLevel(const QString& name)
{
    if (name.isEmpty() || name.size() > maxNameLength)
        return false;
    constexpr std::string_view forbidden = link_rules::names::forbiddenCharacters;
    for (const char32_t c : name.toUcs4())
        if ((c < 0x80 && forbidden.find(char(c)) != std::string_view::npos) ||
            link_rules::inRanges(c, link_rules::names::forbiddenCodes))
            return false;
    return true;
}

inline QString prefix(const QString& exam) { return QLatin1String(root) + QLatin1Char('/') + exam; }
inline QString state(const QString& exam)
{
    return prefix(exam) + QLatin1Char('/') + QLatin1String(link_rules::topics::state);
}
inline QString room(const QString& exam, const QString& name, const char* leaf)
{
    return prefix(exam) + QLatin1Char('/') + QLatin1String(link_rules::topics::rooms) + QLatin1Char('/') +
           name + QLatin1Char('/') + QLatin1String(leaf);
}
inline QString status(const QString& exam, const QString& name, const QString& screen)
{
    return room(exam, name, link_rules::topics::status) + QLatin1Char('/') + screen;
}
inline QString probe(const QString& exam, const QString& name) { return room(exam, name, link_rules::topics::probe); }
inline QString answer(const QString& exam, const QString& name) { return room(exam, name, link_rules::topics::answer); }

// The room's name in one of its topics, or empty when `topic` is not of that
// kind: rooms/<name>/<leaf> under the exam's prefix.
inline QString roomOf(const QString& topic, const QString& exam, const char* leaf)
{
    const QString head = prefix(exam) + QLatin1Char('/') + QLatin1String(link_rules::topics::rooms) + QLatin1Char('/');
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
    const QString room = roomOf(topic.left(cut), exam, link_rules::topics::status);
    const QString screen = topic.mid(cut + 1);
    if (room.isEmpty() || screen.isEmpty())
        return {};
    return {room, screen};
}

}  // namespace exam_link::topics
