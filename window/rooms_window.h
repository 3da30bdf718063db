#pragma once

// The exam office's list of the rooms that have joined its exam: each room's
// name, whether it is online and since when, what it shows, its clock's
// offset from the office's, when it was last heard and its program version.
// A room may have several windows (screens) on its account: it is online
// while any of them is, and says how many are when more than one. Rooms are
// never removed: an offline room stays in the list, marked so. Above the
// list, the office's own connection to the broker, and why it is down.
// Every name and text a room sends is shown as plain text (network_text.h).

#include <QHash>
#include <QMap>
#include <QWidget>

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

    void showStatus(const exam_link::RoomStatus& status, qint64 heardAtMs);

private:
    struct Seen {
        int row = 0;
        bool online = false;  // any of its screens
        qint64 sinceMs = 0;
        QMap<QString, bool> screens;  // each screen's key, online or not
    };
    QLabel* m_link = nullptr;
    QTableWidget* m_table = nullptr;
    QHash<QString, Seen> m_rooms;
};
