#pragma once

class QCoreApplication;

// Loads the editor's catalogue for the system's language, and Qt's own
// (qtbase) beside it, so that standard dialogs and buttons speak the same
// language. English, the language of the sources, needs neither.
void installTranslators(QCoreApplication &application);
