#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// A GIFT reader after the rules of Moodle's own import (qformat_gift and the
// ordering question type's hook), to read the exporter's output back as
// Moodle would.
struct GiftQuestion
{
    QString text;
    // essay, numerical, multichoice, matching, truefalse, ordering,
    // category, shortanswer, "shortanswer with N answers", "shortanswer
    // with a wildcard", or unparsable.
    QString kind;
    // For one short answer: the one text it accepts, its wildcard escapes
    // taken off.
    QString answer;
    QString weight;
    // The name between "::", empty when none is given.
    QString name;
    bool operator==(const GiftQuestion &) const = default;
};
Q_DECLARE_METATYPE(GiftQuestion)

[[nodiscard]] QList<GiftQuestion> readGift(const QByteArray &file);
