#pragma once

// The program's texts in the user's language, and Qt's own (--help's headings,
// the command line parser's messages). The window library loads them itself
// with every application object (translations.cpp), before main reads the
// command line and before any test asks for a text: nothing calls this.

class QCoreApplication;

// Installs the translators for QLocale::system() on `app`: the program's own
// texts from its resources, English where the user's languages have none
// (that gives English its plural forms), and Qt's from Qt's translations
// folder, the program's folder or, on Windows, the program's resources.
void installTranslations(QCoreApplication& app);
