/*
 * Turns the hall view's options, with the settings file behind them, into a HallChoice. The parser
 * must have been given options() and have parsed the arguments before read() is called. read()
 * pairs each value with the name of the option or setting it came from, so that one set of checks
 * serves both and the error line can say which to correct. An empty string means success; the
 * first problem ends the reading and may leave the choice partly filled.
 */
#include "hall_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>

#include "exam_options.h"

namespace {

// Used both when --paper lacks its value and when readPaper() refuses one, so the two errors state
// the same limits.
QString paperAccepted()
{
    //: What --paper takes. TITLE and MINUTES stay as they are.
    return QCoreApplication::translate("command line", "TITLE=MINUTES, a title and a whole number of minutes from %1 to %2")
        .arg(countdown::minPaperMinutes)
        .arg(countdown::maxPaperMinutes);
}

QString percentAccepted()
{
    return QCoreApplication::translate("command line", "a whole percentage from %1 to %2")
        .arg(countdown::minExtraPercent)
        .arg(countdown::maxExtraPercent);
}

QString textAccepted()
{
    return QCoreApplication::translate("command line", "a text of 1 to %1 characters without control characters").arg(countdown::maxDetailTextLength);
}

// An option or setting given says something: a blank one is a mistake, not "unset".
bool isShownText(const QString& text)
{
    // The text is checked as UTF-8 and with its outer spaces still on, while read() stores it
    // trimmed; readPaper() trims its title before it asks.
    return !text.trimmed().isEmpty() && countdown::isDetailText(text.toStdString());
}

// A value of the settings file as written: the file's format splits an
// unquoted value at commas, which a title may hold.
QString settingText(const QVariant& value)
{
    // For example, an unquoted Reading,Writing arrives as a list of two and is joined to
    // "Reading,Writing" again; a quoted value is already one string.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                     : value.toString();
}

// Fills `paper` only when both title and minutes pass; otherwise it is left as it was and the
// error line is returned.
QString readPaper(const QString& source, const QString& value, countdown::Paper& paper)
{
    // Split at the last '=', so a title may hold one itself: "E=mc2=45" gives the title "E=mc2"
    // and 45 minutes. With no '=' (-1) or nothing before it (0) the title stays empty, which the
    // check below refuses.
    const qsizetype split = value.lastIndexOf(QLatin1Char('='));
    const QString title = split > 0 ? value.left(split).trimmed() : QString();
    bool isNumber = false;
    const int minutes = split > 0 ? value.mid(split + 1).trimmed().toInt(&isNumber) : 0;
    if (!isShownText(title) || !isNumber || !countdown::isPaperMinutes(minutes))
        //: %1 is the option or setting, %2 what it takes, %3 the value given.
        return QCoreApplication::translate("command line", "%1 takes %2, not \"%3\"").arg(source, paperAccepted(), value);
    paper = {title.toStdString(), minutes};
    return {};
}

QString readPercent(const QString& source, const QString& value, int& percent)
{
    bool isNumber = false;
    // A failed conversion gives 0, so isNumber has to be tested as well as the range. "25%" and
    // "12.5" both fail here: only a bare whole number passes.
    percent = value.trimmed().toInt(&isNumber);
    if (!isNumber || !countdown::isExtraPercent(percent))
        return QCoreApplication::translate("command line", "%1 takes %2, not \"%3\"").arg(source, percentAccepted(), value);
    return {};
}

}  // namespace

HallOptions::HallOptions(const QString& settingsFile)
    : m_settingsFile(settingsFile),
      m_hall(QStringLiteral("hall"),
             QCoreApplication::translate("command line", "Open in the hall view: the time left and the exam's details full screen on "
                "the --screen, for a room of candidates. Ctrl+H switches between the window "
                "and the hall view, Esc leaves it; there S is START, P is PAUSE or RESUME, "
                "R is RESET.")),
      m_title(QStringLiteral("title"),
              QCoreApplication::translate("command line", "The paper's or exam's title, shown in the hall view. Setting: title."),
              QStringLiteral("TEXT")),
      m_centre(QStringLiteral("centre"),
               QCoreApplication::translate("command line", "The centre's name or number, shown in the hall view. Setting: centre."),
               QStringLiteral("TEXT")),
      m_paper(QStringLiteral("paper"),
              QCoreApplication::translate("command line", "A paper as TITLE=MINUTES, sat from START with its own length of %1 to %2 "
                 "minutes; up to %3, the run lasting to the last. Settings: paper1 to paper%3.")
                  .arg(countdown::minPaperMinutes)
                  .arg(countdown::maxPaperMinutes)
                  .arg(countdown::maxPapers),
              QStringLiteral("TITLE=MIN")),
      m_extraTime(QStringLiteral("extra-time"),
                  QCoreApplication::translate("command line", "Extra time in percent (e.g. 25): each paper also gets this finish; up to "
                     "%1. Setting: extra-time (e.g. 25,50).")
                      .arg(countdown::maxExtraTimes),
                  QStringLiteral("PERCENT"))
{
}

QList<QCommandLineOption> HallOptions::options() const
{
    return {m_hall, m_title, m_centre, m_paper, m_extraTime};
}

QString HallOptions::missingValue(const QString& parserError) const
{
    // --hall is not listed because it takes no value and so can never lack one.
    const QList<std::pair<const QCommandLineOption*, QString>> accepted{
        {&m_title, textAccepted()},
        {&m_centre, textAccepted()},
        {&m_paper, paperAccepted()},
        {&m_extraTime, percentAccepted()}};
    return missingValueOf(parserError, accepted);
}

// `readSettings` lets the file fill the gaps even without --hall; readCommandLine() sets it for a
// timer that leads an exam. `choice` is reset first, so nothing from an earlier call remains.
QString HallOptions::read(const QCommandLineParser& parser, bool readSettings, HallChoice& choice) const
{
    choice = {};
    choice.hall = parser.isSet(m_hall);
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    // When this is false the file's values are ignored, but options typed still count: --title
    // alone fills in the title without opening the hall view.
    const bool fromFile = readSettings || choice.hall;
    const auto inFile = [this](const QString& key) {
        return QCoreApplication::translate("command line", "\"%1\" in %2").arg(key, m_settingsFile);
    };

    // Each text: the option, else the setting.
    const auto text = [&](const QCommandLineOption& option, std::string& into) -> QString {
        const QString key = option.names().constFirst();
        QString value;
        QString source;
        if (parser.isSet(option)) {
            value = parser.value(option);
            source = QStringLiteral("--") + key;
        } else if (fromFile && settings.contains(key)) {
            value = settingText(settings.value(key));
            source = inFile(key);
        } else {
            // Neither option nor setting is no error: the field keeps what the reset of `choice`
            // gave it. A key that is present but blank does not come this way and is refused
            // below.
            return {};
        }
        if (!isShownText(value))
            return QCoreApplication::translate("command line", "%1 takes %2, not \"%3\"").arg(source, textAccepted(), value);
        into = value.trimmed().toStdString();
        return {};
    };
    if (QString problem = text(m_title, choice.details.title); !problem.isEmpty())
        return problem;
    if (QString problem = text(m_centre, choice.details.centre); !problem.isEmpty())
        return problem;

    // The papers given on the command line replace those of the settings file.
    QList<std::pair<QString, QString>> papers;  // source, value
    if (parser.isSet(m_paper)) {
        for (const QString& value : parser.values(m_paper))
            papers.append({QStringLiteral("--paper"), value});
    } else if (fromFile) {
        // Gaps in the numbering are allowed: paper1 and paper3 without paper2 give two papers, in
        // that order. Keys above maxPapers are not looked at, so only the command line can exceed
        // the limit checked below, which is why that message names --paper.
        for (int i = 1; i <= countdown::maxPapers; ++i) {
            const QString key = QStringLiteral("paper%1").arg(i);
            if (settings.contains(key))
                papers.append({inFile(key), settingText(settings.value(key))});
        }
    }
    if (papers.size() > countdown::maxPapers)
        return QCoreApplication::translate("command line", "--paper is given %1 times: at most %2 papers start together")
            .arg(papers.size())
            .arg(countdown::maxPapers);
    for (const auto& [source, value] : papers) {
        countdown::Paper paper;
        if (QString problem = readPaper(source, value, paper); !problem.isEmpty())
            return problem;
        choice.details.papers.push_back(paper);
    }

    QList<std::pair<QString, QString>> percents;
    const QString extraKey = m_extraTime.names().constFirst();
    if (parser.isSet(m_extraTime)) {
        for (const QString& value : parser.values(m_extraTime))
            percents.append({QStringLiteral("--extra-time"), value});
    } else if (fromFile && settings.contains(extraKey)) {
        const QVariant value = settings.value(extraKey);
        // Here the split at commas is wanted, unlike in settingText(). An unquoted 25,50 comes as
        // a list already, a quoted "25,50" as one string that is split here; both give 25 and 50.
        // An empty setting gives one empty entry, which readPercent() refuses. On the command line
        // nothing is split: the option is repeated for each percentage.
        const QStringList values = value.typeId() == QMetaType::QStringList
                                       ? value.toStringList()
                                       : value.toString().split(QLatin1Char(','));
        for (const QString& one : values)
            percents.append({inFile(extraKey), one});
    }
    // All entries come from the same place, so the first one's source speaks for the whole list.
    if (percents.size() > countdown::maxExtraTimes)
        return QCoreApplication::translate("command line", "%1: %2 extra times given, at most %3")
            .arg(percents.constFirst().first)
            .arg(percents.size())
            .arg(countdown::maxExtraTimes);
    for (const auto& [source, value] : percents) {
        int percent = 0;
        if (QString problem = readPercent(source, value, percent); !problem.isEmpty())
            return problem;
        // Compared as numbers, not as typed, so "25" and "025" count as the same extra time. The
        // order given is kept.
        if (std::find(choice.details.extraPercents.begin(), choice.details.extraPercents.end(),
                      percent) != choice.details.extraPercents.end())
            return QCoreApplication::translate("command line", "%1 gives %2 % twice").arg(source).arg(percent);
        choice.details.extraPercents.push_back(percent);
    }
    return {};
}
