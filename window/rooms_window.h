#pragma once

// The exam office's list of the rooms that have joined its exam: each room's
// name, whether it is online and since when, what it shows, its clock's
// offset from the office's, when it was last heard and its program version.
// A room may have several windows (screens) on its account: it is online
// while any of them is, and says how many are when more than one. Rooms are
// never removed: an offline room stays in the list, marked so. Above the
// list, the office's own connection to the broker, and why it is down.
//
// A room's account is a pupil's account: whatever it sends costs the office
// the same small amount. A room keeps at most maxScreens screens, the one
// heard longest ago dropped first, and forgets a screen that went offline
// screenExpiryMs ago; every name and text it sends is shown as plain text
// (network_text.h).

#include <QHash>
#include <QWidget>
#include <vector>

#include "state_message.h"

class QLabel;
class QTableWidget;

namespace exam_link {
class ExamLink;
}

class RoomsWindow : public QWidget {
    Q_OBJECT
public:
    explicit RoomsWindow(exam_link::ExamLink& link, QWidget* parent = nullptr);

    enum Column { Room, Online, Shows, Offset, LastHeard, Version, ColumnCount };

    static constexpr int maxScreens = 8;
    static constexpr qint64 screenExpiryMs = 60'000;
    static constexpr int maxScreenKeyChars = 100;

    void showStatus(const exam_link::RoomStatus& status, qint64 heardAtMs);
    // The screens kept for a room, online or not.
    int screensKept(const QString& room) const;

private:
    struct Screen {
        QString key;
        bool online = false;
        qint64 heardAtMs = 0;
    };
    struct Seen {
        int row = 0;
        bool online = false;  // any of its screens
        qint64 sinceMs = 0;
        std::vector<Screen> screens;  // at most maxScreens
    };
    static void keepScreen(Seen& seen, const exam_link::RoomStatus& status, qint64 heardAtMs);
    QLabel* m_link = nullptr;
    QTableWidget* m_table = nullptr;
    QHash<QString, Seen> m_rooms;
};
