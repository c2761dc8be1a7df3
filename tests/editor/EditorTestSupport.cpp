/*
 * Builds the bytes the editor's tests put in their files and answers the window's questions for
 * them. Records are put together from slots: a text becomes a padded slot, two slots a record, and
 * a run of records a file. The dialog overrides share one pattern: most note what they were asked,
 * then return the answer the test set or fall through to the real dialog. An answer is not used
 * up, so it serves every later question of its kind until the test changes it.
 */
#include "EditorTestSupport.h"

#include "ImportDialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringEncoder>

#include <sys/stat.h>

namespace EditorTest {

namespace {

// The text may have at most 255 bytes; beyond that the filler count goes negative, QByteArray
// makes no filler, and the body is too long for the slot. "question 3" has 10 bytes, so 245 filler
// bytes follow it.
QByteArray filledSlot(const QByteArray &text, char filler)
{
    return TestSupport::slot(int(text.size()), text + QByteArray(255 - text.size(), filler));
}

} // namespace

QByteArray staleRecord(const QByteArray &question, const QByteArray &answer)
{
    // Different fillers show which of the two slots a leftover byte came from.
    return filledSlot(question, 'x') + filledSlot(answer, 'y');
}

QByteArray sample(int n)
{
    return staleRecord("question " + QByteArray::number(n), "answer " + QByteArray::number(n));
}

QByteArray samples(int first, int count)
{
    QByteArray bytes;
    // samples(20, 5) gives entries 20 to 24; a count of zero or less gives no bytes.
    for (int n = first; n < first + count; ++n)
        bytes += sample(n);
    return bytes;
}

QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

ino_t inodeOf(const QString &name)
{
    // Returns 0 when stat fails, so two missing files compare as equal.
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_ino : 0;
}

std::optional<EditorDialogs::ExportTarget> AnsweringDialogs::exportTarget(QWidget *parent,
                                                                          const QString &folder)
{
    exportFolders << folder;
    // The outer optional says whether an answer is set, the inner one what it is. Assigning
    // std::nullopt empties the outer one and brings the real dialog back; an answer of "nothing
    // chosen" needs an empty std::optional<ExportTarget>.
    return exportAnswer ? *exportAnswer : EditorDialogs::exportTarget(parent, folder);
}

std::optional<EditorDialogs::SheetChoice> AnsweringDialogs::sheetChoice(QWidget *parent,
                                                                        const QString &heading)
{
    headingsProposed << heading;
    return sheetAnswer ? *sheetAnswer : EditorDialogs::sheetChoice(parent, heading);
}

QString AnsweringDialogs::pdfFileName(QWidget *parent, const QString &folder, const QString &proposed)
{
    pdfNamesProposed << proposed;
    return pdfAnswer ? *pdfAnswer : EditorDialogs::pdfFileName(parent, folder, proposed);
}

QString AnsweringDialogs::testFileName(QWidget *parent, const QString &folder, const QString &proposed)
{
    // Noted with its folder, unlike the PDF name, which is noted as proposed.
    testNamesProposed << QDir(folder).filePath(proposed);
    return testFileAnswer ? *testFileAnswer : EditorDialogs::testFileName(parent, folder, proposed);
}

std::optional<QuizSettings> AnsweringDialogs::quizSettings(QWidget *parent, const QuizSettings &remembered)
{
    quizRemembered << remembered;
    return quizAnswer ? *quizAnswer : EditorDialogs::quizSettings(parent, remembered);
}

std::optional<EditorDialogs::VersionChoice> AnsweringDialogs::previousVersion(QWidget *parent,
                                                                              const QString &testFile)
{
    versionsAskedFor << testFile;
    return versionAnswer ? *versionAnswer : EditorDialogs::previousVersion(parent, testFile);
}

std::optional<EditorDialogs::ImportSource> AnsweringDialogs::importSource(QWidget *parent,
                                                                          const QString &folder)
{
    return importAnswer ? *importAnswer : EditorDialogs::importSource(parent, folder);
}

std::optional<ImportResult> AnsweringDialogs::importPreview(QWidget *parent, const QByteArray &data,
                                                            const QString &fileName,
                                                            const ImportOptions &options)
{
    if (!previewAnswer)
        return EditorDialogs::importPreview(parent, data, fileName, options);
    ImportDialog dialog(data, fileName, options, parent);
    const bool accepted = (*previewAnswer)(dialog);
    // Read after the callback, so it shows the choices made there, and noted even when the
    // callback returns false.
    previewSummaries << dialog.findChild<QLabel *>(QStringLiteral("ImportSummary"))->text();
    // As the real button: no Import while there is nothing to import.
    if (!accepted || !dialog.findChild<QWidget *>(QStringLiteral("ImportButton"))->isEnabled())
        return std::nullopt;
    return dialog.result();
}

} // namespace EditorTest
