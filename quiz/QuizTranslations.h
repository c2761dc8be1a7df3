#pragma once

#include <QTranslator>

class QCoreApplication;

// The quiz's own catalogue and Qt's, for the system's language, so that
// Qt's dialogs and buttons speak the same language as the pages.
class QuizTranslations
{
public:
    void install(QCoreApplication &application);

private:
    QTranslator m_quiz;
    QTranslator m_qt;
};
