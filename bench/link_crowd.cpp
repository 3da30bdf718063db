// The exam link at a district's scale: the program's own exam_link sessions,
// no windows, each on a simulated clock (crowd_clock.h), on one broker.
// Run by bench/parts/crowd_run.py once with --office (the exam office's
// session alone, so its CPU is its own) and once for each few hundred rooms
// with --rooms FIRST-LAST (those rooms' sessions in one process). Each reads
// commands on stdin and writes what happens on stdout (crowd_office.cpp,
// crowd_rooms.cpp).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include "crowd_link.h"

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption office(QStringLiteral("office"),
                                    QStringLiteral("Be the exam office."));
    const QCommandLineOption rooms(QStringLiteral("rooms"),
                                   QStringLiteral("Be rooms FIRST to LAST (bench01 is room 1)."),
                                   QStringLiteral("FIRST-LAST"));
    const QCommandLineOption broker(QStringLiteral("broker"), QStringLiteral("mqtts://HOST:PORT"),
                                    QStringLiteral("url"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"),
                                    QStringLiteral("The authority of the broker's certificate."),
                                    QStringLiteral("file"));
    const QCommandLineOption accounts(QStringLiteral("accounts"),
                                      QStringLiteral("The folder of the accounts' password files."),
                                      QStringLiteral("dir"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Chooses the clocks."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption epoch(QStringLiteral("epoch"),
                                   QStringLiteral("True UTC ms from which the clocks drift."),
                                   QStringLiteral("ms"));
    const QCommandLineOption exam(QStringLiteral("exam"), QStringLiteral("The exam's name."),
                                  QStringLiteral("name"), QStringLiteral("crowd"));
    parser.addOptions({office, rooms, broker, caFile, accounts, seed, epoch, exam});
    parser.process(app);

    const QUrl url(parser.value(broker));
    const QStringList range = parser.value(rooms).split(QLatin1Char('-'));
    if (url.scheme() != QLatin1String("mqtts") || url.port() <= 0 || !parser.isSet(epoch) ||
        parser.isSet(office) == parser.isSet(rooms) || (parser.isSet(rooms) && range.size() != 2)) {
        qCritical(
            "link_crowd: --office or --rooms FIRST-LAST, with --broker mqtts://HOST:PORT, "
            "--ca-file, --accounts and --epoch");
        return 2;
    }
    crowd::Place place;
    place.host = url.host();
    place.port = url.port();
    place.caFile = parser.value(caFile);
    place.accountsDir = parser.value(accounts);
    place.exam = parser.value(exam);
    const std::uint64_t clocks = parser.value(seed).toULongLong();
    const double epochMs = parser.value(epoch).toDouble();
    if (parser.isSet(office))
        return crowd::runOffice(place, clocks, epochMs);
    return crowd::runRooms(place, clocks, epochMs, range[0].toInt(), range[1].toInt());
}
