#pragma once

// The hall view's options: --hall, and the exam's details a hall reads
// (--title, --centre, --paper, --extra-time), from the command line or the
// exams' settings file (keys title, centre, paper1 … paper6, extra-time).
// The settings file is read for them only with --hall or --lead: a single
// timer without these options reads nothing new.

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include "exam_details.h"

class QCommandLineParser;

struct HallChoice {
    bool hall = false;
    countdown::ExamDetails details;
};

class HallOptions {
public:
    explicit HallOptions(const QString& settingsFile);

    QList<QCommandLineOption> options() const;

    // After the parser has read the arguments: fills `choice`, or returns the
    // one line that says which option or setting is wrong. `readSettings`:
    // the settings file may give what the options do not.
    QString read(const QCommandLineParser& parser, bool readSettings, HallChoice& choice) const;

    // "--paper needs a value: ...", or empty when the error is not about these options.
    QString missingValue(const QString& parserError) const;

private:
    QString m_settingsFile;
    QCommandLineOption m_hall;
    QCommandLineOption m_title;
    QCommandLineOption m_centre;
    QCommandLineOption m_paper;
    QCommandLineOption m_extraTime;
};
