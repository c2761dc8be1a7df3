#pragma once

// What the editor's tests share beyond TestSupport: records with their
// slots' unused bytes filled, an independent encoder, the window's
// questions answered in place of its dialogs.

#include "EditorDialogs.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>

class ImportDialog;

namespace EditorTest {

// A record as an older, longer text leaves it: the bytes behind each
// length are not zero, so a rewrite that clears them shows. A record as the
// editor writes a changed or new one is TestSupport::record.
[[nodiscard]] QByteArray staleRecord(const QByteArray &question, const QByteArray &answer);
// Entry n of the tests' files, "question n" and "answer n", stale bytes
// behind them; count of them from first.
[[nodiscard]] QByteArray sample(int n);
[[nodiscard]] QByteArray samples(int first, int count);
[[nodiscard]] inline QByteArray samples(int count)
{
    return samples(0, count);
}
// Windows-1251 bytes of a text, through Qt's own converter, not the store's.
[[nodiscard]] QByteArray cp1251(const QString &text);

[[nodiscard]] ino_t inodeOf(const QString &name);

// Answers the window's questions in place of its dialogs and notes what
// each was asked. A question without an answer set here gets the real
// dialog, so that a test can mix the two.
class AnsweringDialogs : public EditorDialogs
{
public:
    std::optional<std::optional<ExportTarget>> exportAnswer;
    QStringList exportFolders;
    std::optional<std::optional<SheetChoice>> sheetAnswer;
    QStringList headingsProposed;
    std::optional<QString> pdfAnswer;
    QStringList pdfNamesProposed;
    std::optional<QString> testFileAnswer;
    QStringList testNamesProposed;
    std::optional<std::optional<QuizSettings>> quizAnswer;
    QList<QuizSettings> quizRemembered;

    std::optional<ExportTarget> exportTarget(QWidget *parent, const QString &folder) override;
    std::optional<SheetChoice> sheetChoice(QWidget *parent, const QString &heading) override;
    QString pdfFileName(QWidget *parent, const QString &folder, const QString &proposed) override;
    QString testFileName(QWidget *parent, const QString &folder, const QString &proposed) override;
    std::optional<QuizSettings> quizSettings(QWidget *parent, const QuizSettings &remembered) override;
    std::optional<std::optional<VersionChoice>> versionAnswer;
    QStringList versionsAskedFor;
    std::optional<VersionChoice> previousVersion(QWidget *parent, const QString &testFile) override;
    std::optional<std::optional<ImportSource>> importAnswer;
    // The real preview, made but not shown: the answer may change its
    // choices and reads what it shows; true presses Import. Each preview's
    // last summary is noted.
    std::optional<std::function<bool(ImportDialog &)>> previewAnswer;
    QStringList previewSummaries;
    std::optional<ImportSource> importSource(QWidget *parent, const QString &folder) override;
    std::optional<ImportResult> importPreview(QWidget *parent, const QByteArray &data,
                                              const QString &fileName, const ImportOptions &options) override;
};

} // namespace EditorTest
