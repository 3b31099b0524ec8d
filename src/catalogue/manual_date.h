#pragma once
// A capture date typed in by the user: a year, optionally a month and a
// day, checked the way the date editor asks for them. Gives either the date
// with its precision or the Finnish warning that tells what to fix.

#include <QString>
#include <optional>

#include "common/local_datetime.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

/// The editor's choice for a month or day it does not know.
inline const QString UNKNOWN_PART = QStringLiteral("Ei tiedossa");

/// What the user typed and chose; 0 stands for "Ei tiedossa".
struct ManualDateEntry {
    QString year_text;
    int month = 0;
    int day = 0;
};

/// Midnight of the chosen day, the first of the month or 1 January, with
/// the precision that says which ("day", "month" or "year").
struct ManualDate {
    LocalDateTime date;
    QString precision;
};

struct ManualDateCheck {
    std::optional<ManualDate> date;
    QString warning;  ///< "" exactly when there is a date
};

/// Checks in the order the user is told: whole-number year, year from 1800
/// to next year, no day without a month, a day that the month has.
ManualDateCheck check_manual_date(const ManualDateEntry& entry, int current_year);

/// The month or day of a combo box text: "01" gives 1, "Ei tiedossa" 0.
int date_part_number(const QString& text);

}  // namespace arkistomo
