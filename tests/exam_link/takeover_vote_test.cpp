// The vote of a new office on a running exam's end: which accounts count,
// how many must agree, what an account that makes up screens is worth.

#include <QTest>

#include "takeover_vote.h"

using namespace exam_link;

using Answers = std::map<QString, std::vector<qint64>>;
using Accounts = std::set<QString>;
// QTest columns and QFETCH need these types known to the meta-type system. The aliases matter
// here: a comma inside std::map<QString, ...> would split the macro's argument in two.
Q_DECLARE_METATYPE(Answers)
Q_DECLARE_METATYPE(Accounts)
Q_DECLARE_METATYPE(TakeoverVerdict)

namespace {

constexpr qint64 found = 1'800'000'000'000;  // the end found, on this office's clock
constexpr qint64 rooms = found + 300'000;    // where honest rooms put it: the PC 5 min ahead
// 1,780 s before the end found and so 2,080 s before the rooms' end, far beyond the one second
// within which votes agree.
constexpr qint64 forged = found - 1'780'000;

// Parentheses give count copies of end; braces would make a list of two numbers, count and end.
std::vector<qint64> times(int count, qint64 end) { return std::vector<qint64>(count, end); }

TakeoverVerdict verdict(std::optional<qint64> end, int voters, int agreeing,
                        std::optional<qint64> difference)
{
    return {end, voters, agreeing, difference};
}

}  // namespace

class TakeoverVoteTest : public QObject {
    Q_OBJECT
private slots:
    void vote_data();
    void vote();
};

void TakeoverVoteTest::vote_data()
{
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<Accounts>("followedBefore");
    QTest::addColumn<TakeoverVerdict>("expected");
    const Accounts five{"room12", "room14", "room15", "room16", "room17"};
    QTest::newRow("four rooms agree, one account forges 50 screens: the four decide")
        << Answers{{"room12", {rooms}}, {"room14", {rooms + 3}}, {"room15", {rooms - 4}},
                   {"room16", {rooms + 800}}, {"room17", times(50, forged)}}
        << five << verdict(rooms, 5, 4, rooms - found);
    // The difference is still reported when no end is decided: here it is -1,780,000 ms.
    QTest::newRow("one account alone never decides, however many screens")
        << Answers{{"room17", times(50, forged)}} << five
        << verdict(std::nullopt, 1, 1, forged - found);
    QTest::newRow("two rooms agree: enough")
        << Answers{{"room12", {rooms}}, {"room14", {rooms + 20}}} << five
        << verdict(rooms, 2, 2, rooms - found);
    // Two of four is no majority, though two of two is enough above. The expected difference
    // follows the lower of the two middle votes: forged, forged, rooms, rooms gives forged.
    QTest::newRow("two against two: nobody decides")
        << Answers{{"room12", {rooms}}, {"room14", {rooms}}, {"room16", {forged}}, {"room17", {forged}}}
        << five << verdict(std::nullopt, 4, 2, forged - found);
    // The three forged votes would outnumber the two honest ones; left out, they don't count among
    // the voters either, hence 2 and not 5.
    QTest::newRow("accounts that did not follow before have no vote")
        << Answers{{"room12", {rooms}}, {"room14", {rooms}}, {"room20", {forged}}, {"room21", {forged}},
                   {"room22", {forged}}}
        << five << verdict(rooms, 2, 2, rooms - found);
    // Sorted, the middle vote is rooms; the vote 900 ms later agrees with it, the one ten minutes
    // earlier does not, so two of three decide.
    QTest::newRow("an outlier is ignored")
        << Answers{{"room12", {rooms}}, {"room14", {rooms + 900}}, {"room15", {rooms - 600'000}}}
        << five << verdict(rooms, 3, 2, rooms - found);
    QTest::newRow("more than a second apart is no agreement")
        << Answers{{"room12", {rooms}}, {"room14", {rooms + 1500}}} << five
        << verdict(std::nullopt, 2, 1, rooms - found);
    // Sorted, room12's screens are forged, rooms, rooms; the middle one is rooms, so a single odd
    // screen does not move its vote.
    QTest::newRow("an account's screens give one vote, their median")
        << Answers{{"room12", {rooms, rooms, forged}}, {"room14", {rooms}}} << five
        << verdict(rooms, 2, 2, rooms - found);
    QTest::newRow("no answer: no vote, no difference known")
        << Answers{} << five << verdict(std::nullopt, 0, 0, std::nullopt);
}

void TakeoverVoteTest::vote()
{
    QFETCH(Answers, answers);
    QFETCH(Accounts, followedBefore);
    QFETCH(TakeoverVerdict, expected);
    // The differences expected in the rows are measured from found, so the same value must be
    // passed here.
    const TakeoverVerdict got = voteOnEnd(answers, followedBefore, found);
    QCOMPARE(got.voters, expected.voters);
    QCOMPARE(got.agreeing, expected.agreeing);
    QCOMPARE(got.endsAtMs, expected.endsAtMs);
    QCOMPARE(got.differenceMs, expected.differenceMs);
}

QTEST_GUILESS_MAIN(TakeoverVoteTest)
#include "takeover_vote_test.moc"
