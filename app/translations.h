// The interface's language. English is written in the code; other languages come from the
// translations compiled into the program (translations/*.ts), chosen by the user's locale.
#pragma once

#include <QLocale>

// Installs the translation that fits the locale, with Qt's own texts for its standard dialogs
// where the system has them. English needs nothing. True when a translation of the program's
// texts was found. Replaces what an earlier call installed.
bool InstallTranslations(const QLocale& locale);

// Back to the English of the code.
void RemoveTranslations();
