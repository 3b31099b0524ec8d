/*
 * Builds one report row as a map from report column keys to texts about a record. Both paths go
 * through QDir::toNativeSeparators so they show with the platform's separators. The issues list is
 * joined with "; ", and the date comes from report_record_date. The target, note, target name and
 * verification come from the caller.
 */
#include "transfer/report_row.h"

#include "catalogue/formatting.h"

#include <QDir>

namespace arkistomo {

ReportRow report_row(const QString& action, const MediaRecord& record, const QString& target,
                     const QString& note, const QString& target_name, const QString& verification) {
    return {
        {QStringLiteral("toiminto"), action},
        {QStringLiteral("alkuperainen_polku"), QDir::toNativeSeparators(record.source)},
        {QStringLiteral("kohdepolku"), QDir::toNativeSeparators(target)},
        {QStringLiteral("tiedostotyyppi"), record.media_type},
        {QStringLiteral("paivamaara"), report_record_date(record)},
        {QStringLiteral("paivamaaran_lahde"), record.date_source},
        {QStringLiteral("laite"), record.device_name},
        {QStringLiteral("laitteen_lahde"), record.device_source},
        {QStringLiteral("ongelmat"), record.issues.join(QStringLiteral("; "))},
        {QStringLiteral("kohdetiedoston_nimi"), target_name},
        {QStringLiteral("kopioinnin_varmennus"), verification},
        {QStringLiteral("lisatieto"), note},
    };
}

}  // namespace arkistomo
