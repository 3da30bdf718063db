// The time left as a screen reader says it, for the clock element and the
// announcements: words, not digits.

#include <QTest>

#include "accessibility.h"

class TimeInWordsTest : public QObject {
    Q_OBJECT

private slots:
    void timeLeftInWords_data();
    void timeLeftInWords();
};

void TimeInWordsTest::timeLeftInWords_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("words");
    QTest::newRow("zero") << 0 << "No time left";
    QTest::newRow("below zero says nothing odd") << -1 << "No time left";
    QTest::newRow("one second: singular") << 1 << "1 second left";
    QTest::newRow("seconds only") << 59 << "59 seconds left";
    QTest::newRow("one minute: singular, no zero seconds") << 60 << "1 minute left";
    QTest::newRow("one minute one second") << 61 << "1 minute 1 second left";
    QTest::newRow("first second of a 30-minute run") << 1799 << "29 minutes 59 seconds left";
    QTest::newRow("whole minutes") << 1800 << "30 minutes left";
    QTest::newRow("59 minutes 59 seconds") << 3599 << "59 minutes 59 seconds left";
    QTest::newRow("one hour: singular") << 3600 << "1 hour left";
    QTest::newRow("hour and seconds, zero minutes left out") << 3601 << "1 hour 1 second left";
    QTest::newRow("hour and minutes") << 3900 << "1 hour 5 minutes left";
    QTest::newRow("all three, plural") << 7322 << "2 hours 2 minutes 2 seconds left";
    QTest::newRow("the longest setting") << 10800 << "3 hours left";
}

void TimeInWordsTest::timeLeftInWords()
{
    QFETCH(int, seconds);
    QFETCH(QString, words);
    QCOMPARE(accessibility::timeLeftInWords(seconds), words);
}

QTEST_GUILESS_MAIN(TimeInWordsTest)
#include "time_in_words_test.moc"
