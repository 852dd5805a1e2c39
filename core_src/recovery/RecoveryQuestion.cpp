/*
 * Builds the question that offers recovery copies back and turns the pressed button into an
 * answer. Both directions rest on OfferAnswer's numbers being the buttons' positions.
 */
#include "recovery/RecoveryQuestion.h"

#include "locale/Locale.h"

#include <QDateTime>

namespace recovery {

QString changeTime(qint64 changed)
{
    return QDateTime::fromMSecsSinceEpoch(changed).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Problem recoveryQuestion(const Locale& texts, const QList<OfferedCopy>& copies)
{
    const LocaleRecovery& t = texts.recovery;
    QStringList items;
    for (const OfferedCopy& copy : copies) {
        // The items are joined with <br> into HTML, so a name holding < or & must be escaped to
        // show as written.
        const QString document = copy.document.toHtmlEscaped();
        if (copy.changedOnDisk && !copy.changeNote.isEmpty())
            items << t.ItemNote123.arg(document, changeTime(copy.changed), copy.changeNote.toHtmlEscaped());
        else
            items << (copy.changedOnDisk ? t.ItemChangedOnDisk12 : t.Item12).arg(document, changeTime(copy.changed));
    }
    Problem problem;
    problem.severity = Problem::Question;
    problem.title = t.Header;
    problem.text = t.Question1.arg(items.join(QStringLiteral("<br>")));
    // This order must stay that of OfferAnswer: 0 Restore, 1 Discard, 2 Later.
    problem.buttons = QStringList{t.Restore, t.Discard, t.Later};
    problem.defaultButton = int(OfferAnswer::Restore);
    problem.escapeButton = int(OfferAnswer::Later);
    return problem;
}

OfferAnswer offerAnswer(int button)
{
    if (button == int(OfferAnswer::Restore))
        return OfferAnswer::Restore;
    if (button == int(OfferAnswer::Discard))
        return OfferAnswer::Discard;
    // Any other number, such as -1, becomes Later, so an unexpected result discards nothing.
    return OfferAnswer::Later;
}

} // namespace recovery
