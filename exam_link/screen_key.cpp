/*
 * Builds the two names a window goes by on the broker: a repeatable screen key from cleaned parts
 * joined with dots, and a client id that differs at each start.
 */
#include "screen_key.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace exam_link {

namespace {

QString topicSafe(const QString& text, int length)
{
    QString safe = text.left(length);
    // Works per UTF-16 unit, so "é" becomes one '_' and an emoji two; '/', '+' and '#', which have
    // a meaning in topics, go as well.
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          u == '.' || u == '_' || u == '-';
        if (!kept)
            c = QLatin1Char('_');
    }
    return safe;
}

}  // namespace

QString screenKey(const QString& hostName, const QByteArray& machineId, const QString& screenChoice)
{
    QStringList parts;
    const QString host = topicSafe(hostName.section(QLatin1Char('.'), 0, 0), maxHostPartLength);
    if (!host.isEmpty())
        parts << host;
    if (!machineId.isEmpty())
        parts << QString::fromLatin1(QCryptographicHash::hash(machineId, QCryptographicHash::Sha256).toHex().left(4));
    // With neither a host name nor a machine id the key still needs a first part: "main", or
    // "main.HDMI-2" with a screen.
    if (parts.isEmpty())
        parts << QStringLiteral("main");
    if (!screenChoice.isEmpty())
        parts << topicSafe(screenChoice, maxScreenPartLength);
    return parts.join(QLatin1Char('.'));
}

QByteArray newClientId(const QString& exam, const QString& account)
{
    quint64 random[2];
    QRandomGenerator::system()->fillRange(random);
    return (QStringLiteral("talvenor/") + exam + QLatin1Char('/') + account + QLatin1Char('/')).toUtf8() +
           QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
}

}  // namespace exam_link
