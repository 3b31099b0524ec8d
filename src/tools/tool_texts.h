#pragma once
// The texts in which the analysis tools tell their findings, shared by the
// windows and the command line so that both say the same thing.

#include <QString>

#include "tools/conflict_check.h"
#include "tools/duplicate_finder.h"

namespace arkistomo {

// Conflict check.
/// "Tarkistetaan kohderistiriitoja: {position}/{total}"
QString conflict_progress_status(int position, int total);
/// "Täysin identtiset: …  |  Samannimiset mutta erilaiset: …  |  …"
QString conflict_counts_line(const ConflictResult& result);
/// "Kohderistiriitojen tarkistus valmis." or "… keskeytettiin."
QString conflict_done_status(bool cancelled);
/// "Ristiriitoja: {items}. Olemassa olevia kohdekansioita: {folders}. Tiedostoja ei muutettu."
QString conflict_done_summary(const ConflictResult& result);

// Exact duplicates.
/// "Tarkistetaan kaksoiskappaleita: {position}/{total}"
QString duplicate_progress_status(int position, int total);
QString duplicate_done_status(bool cancelled);
/// "Täysin identtisiä ryhmiä: {groups}. Tiedostoja ei muutettu."
QString duplicate_done_summary(const DuplicateResult& result);
/// "Löytyi {groups} ryhmää ja {files} tiedostoa. …", with the number of
/// unreadable files after it when there are any.
QString duplicate_found_line(const DuplicateResult& result);
/// "Ryhmä {number} ({count} tiedostoa)"
QString duplicate_group_title(int number, int count);

// Similar images.
/// "Verrataan kuvia: {position}/{total}"
QString similar_progress_status(int position, int total);
QString similar_done_status(bool cancelled);
/// "Löytyi {groups} mahdollista ryhmää. …"
QString similar_found_line(int groups);
/// "{count} kuvaa ei voitu analysoida."
QString similar_failures_line(int count);
/// "Ryhmä {number} ({count} kuvaa)"
QString similar_group_title(int number, int count);
/// "ero {distance}/64"
QString similar_distance_text(int distance);
/// The question asked when there are more candidates than one search takes.
QString similar_limit_question(int count);
inline const QString SIMILAR_NO_CANDIDATES =
    QStringLiteral("Esikatselussa ei ole kuvia, joille lähes saman kuvan tarkistus voidaan tehdä.");

}  // namespace arkistomo
