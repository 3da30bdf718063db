#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Built into the resources from translations/*.ts (translations/translations.cmake).
const QString ownFolder = QStringLiteral(":/i18n");

// The first of `name`_<language>.qm for the locale's languages in the first
// folder that has one, installed; null if there is none.
QTranslator* install(QCoreApplication& app, const QLocale& locale, const QString& name,
                     const QStringList& folders)
{
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

// Runs inside the constructor of every QCoreApplication, QApplication and
// QGuiApplication: the console one that answers --help, the window's, and a
// test's.
void installWithApplication()
{
    installTranslations(*QCoreApplication::instance());
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installWithApplication)

void installTranslations(QCoreApplication& app)
{
    // On Linux the system locale follows LANGUAGE, LC_ALL, LC_MESSAGES and
    // LANG; on Windows the user's display language.
    const QTranslator* own =
        install(app, QLocale::system(), QStringLiteral("talvenor"), {ownFolder});
    if (!own) {
        // Qt's texts are English already.
        install(app, QLocale(QLocale::English), QStringLiteral("talvenor"), {ownFolder});
        return;
    }
    // Qt's texts in the language the program speaks, never in a third one. A
    // Windows folder has no Qt translations folder: the program carries Qt's
    // translations for its own languages in its resources there.
    install(app, QLocale(own->language()), QStringLiteral("qtbase"),
            {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
             QCoreApplication::applicationDirPath() + QStringLiteral("/translations"), ownFolder});
}
