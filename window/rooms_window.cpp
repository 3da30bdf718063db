/*
 * Lists the rooms of an exam in a table, one row a room, with the state of the office's own
 * connection above it. Each status that arrives goes to `showStatus`, which finds or adds the
 * room's row, has `keepScreen` update the screens known there, and derives from them whether the
 * room is online. Rows are only ever added, so a row number kept in `m_rooms` stays good.
 */
#include "rooms_window.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "exam_link.h"
#include "network_text.h"

namespace {

QString timeOfDay(qint64 utcMs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

RoomsWindow::RoomsWindow(exam_link::ExamLink& link, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RoomsWindow"));
    // Closing the timer's window ends the program, whether this list is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Rooms of exam %1").arg(link.exam()));
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("rooms"));
    m_table->setHorizontalHeaderLabels({tr("Room"), tr("Online"), tr("Shows"), tr("Clock offset"),
                                        tr("Last heard"), tr("Version")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting would move rows away from the numbers kept in `m_rooms`.
    m_table->setSortingEnabled(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->setAccessibleName(tr("Rooms"));
    // The office's own connection: with it down, no room can be heard, and
    // the line says why.
    m_link = new QLabel(link.isUp() ? tr("Connected to the broker") : tr("Connecting to the broker"), this);
    m_link->setObjectName(QStringLiteral("link"));
    m_link->setWordWrap(true);
    // The reason may quote a certificate's names, which anyone can choose.
    m_link->setTextFormat(Qt::PlainText);
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_link);
    layout->addWidget(m_table);
    resize(720, 320);
    connect(&link, &exam_link::ExamLink::roomStatusArrived, this, &RoomsWindow::showStatus);
    // The reason gets four times the usual length, 320 characters, before it is cut. With this
    // window as context, the connection ends when the window is destroyed.
    connect(&link, &exam_link::ExamLink::linkChanged, this, [this](bool up, const QString& detail) {
        m_link->setText(up ? tr("Connected to the broker")
                           : tr("Not connected to the broker: %1")
                                 .arg(network_text::shown(detail, 4 * network_text::maxShownChars)));
    });
}

void RoomsWindow::showStatus(const exam_link::RoomStatus& status, qint64 heardAtMs)
{
    auto place = m_rooms.find(status.room);
    const bool firstSight = place == m_rooms.end();
    if (firstSight) {
        const int row = m_table->rowCount();
        // `item` returns null for a cell never given an item, so the new row is filled at once for
        // the `setText` calls below.
        m_table->insertRow(row);
        for (int column = 0; column < ColumnCount; ++column)
            m_table->setItem(row, column, new QTableWidgetItem);
        // A retained status tells when the room sent it, not when it came
        // online; that is the best "since" the office has.
        place = m_rooms.insert(status.room, {row, !status.online, status.sentAtMs, {}});
    }
    Seen& seen = *place;
    // Must come before the count below, which has to include the screen that just reported.
    keepScreen(seen, status, heardAtMs);
    QStringList screensOnline;
    for (const Screen& screen : seen.screens)
        if (screen.online)
            screensOnline << screen.key;
    // A room is online while at least one of its screens is: when one of two goes off, the room
    // stays online and keeps its "since".
    const bool online = !screensOnline.isEmpty();
    // A new entry was stored with the opposite of the reported state, so a first sight always
    // enters here and gets its time. The smaller of sent and heard keeps a room's fast clock from
    // giving a time in the future.
    if (seen.online != online || seen.sinceMs == 0) {
        seen.online = online;
        // A change seen live happened when the office heard it: the room's
        // own clock may be seconds off.
        seen.sinceMs = firstSight && status.sentAtMs > 0 ? std::min(status.sentAtMs, heardAtMs) : heardAtMs;
    }
    const auto set = [this, &seen](Column column, const QString& text) {
        m_table->item(seen.row, column)->setText(text);
    };
    set(Room, network_text::shown(status.room));
    const QString since = timeOfDay(seen.sinceMs);
    set(Online, !online                     ? tr("offline since %1").arg(since)
                : screensOnline.size() == 1 ? tr("online since %1").arg(since)
                                            : tr("online since %1, %2 screens").arg(since).arg(screensOnline.size()));
    m_table->item(seen.row, Online)->setToolTip(network_text::toolTip(screensOnline));
    // An offline status leaves these cells alone, so they go on showing the last values from when
    // a screen was online.
    if (status.online) {
        set(Shows, network_text::shown(status.shows));
        set(Offset, status.roundTripMs < 0
                        ? tr("not measured")
                        : tr("%1 ms (round trip %2 ms)")
                              .arg(std::lround(status.offsetMs))
                              .arg(std::lround(status.roundTripMs)));
        set(Version, network_text::shown(status.version));
    }
    set(LastHeard, timeOfDay(heardAtMs));
}

int RoomsWindow::screensKept(const QString& room) const
{
    // Offline screens count too, as long as they are still kept.
    const auto place = m_rooms.find(room);
    return place == m_rooms.end() ? 0 : int(place->screens.size());
}

// Replaces the reporting screen's entry with a fresh one and keeps the list bounded, whatever
// number of screens a room names.
void RoomsWindow::keepScreen(Seen& seen, const exam_link::RoomStatus& status, qint64 heardAtMs)
{
    std::vector<Screen>& screens = seen.screens;
    // The reporting screen's old entry goes because a new one is added below. Others go by age
    // only when offline; an online screen stays however long it has been silent.
    std::erase_if(screens, [&](const Screen& screen) {
        return screen.key == status.screen ||
               (!screen.online && heardAtMs - screen.heardAtMs > screenExpiryMs);
    });
    // Makes room before the new entry is added, so the list never ends up longer than
    // `maxScreens`. The screen heard longest ago gives way, online or not.
    if (screens.size() >= maxScreens)
        screens.erase(std::min_element(screens.begin(), screens.end(), [](const Screen& a, const Screen& b) {
            return a.heardAtMs < b.heardAtMs;
        }));
    screens.push_back({status.screen.left(maxScreenKeyChars), status.online, heardAtMs});
}
