#pragma once

// How this window takes part in an exam sat in several rooms, as the command
// line and the settings file say. With role None the timer is a single timer
// and nothing of the link is loaded.

#include <QByteArray>
#include <QString>

namespace exam_link {

enum class Role { None, Lead, Follow };

struct LinkOptions {
    Role role = Role::None;
    QString exam;         // one valid MQTT topic level: no '/', '+', '#', not empty
    QString host;         // the broker
    int port = 8883;
    bool tls = true;      // mqtts://; plain mqtt:// only to a loopback address
    QString user;         // the broker account; a room's account name is the room's name
    QString screen = QStringLiteral("main");  // this window among the account's windows (screen_key.h): one topic level, stable
                                              // across restarts of the same window
    QByteArray password;  // read from the password file or the settings file, never the command line
    QString caFile;       // the authority that signed the broker's certificate; empty: the system's

    bool active() const { return role != Role::None; }
};

}  // namespace exam_link
