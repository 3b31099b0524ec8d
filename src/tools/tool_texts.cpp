/*
 * Builds the Finnish status, summary and title texts of the conflict check, the duplicate finder
 * and the similar image search. Every count goes through format_number, so the same number reads
 * alike in each text, and the texts are filled with QString::arg. The three progress texts share
 * one helper that fills a position and a total.
 */
#include "tools/tool_texts.h"

#include "catalogue/formatting.h"
#include "tools/similar_images.h"

namespace arkistomo {

namespace {

// Takes std::int64_t so that int counts, qsizetype sizes and 64-bit totals all pass through one
// formatter.
QString number(std::int64_t n) { return format_number(n); }

// The text is read as UTF-8 because the Finnish letters are not ASCII. The two-argument arg fills
// %1 and %2 in one pass, so text put in for %1 is not searched again for %2.
QString position_of(const char* text, int position, int total) {
    return QString::fromUtf8(text).arg(number(position), number(total));
}

}  // namespace

QString conflict_progress_status(int position, int total) {
    return position_of("Tarkistetaan kohderistiriitoja: %1/%2", position, total);
}

QString duplicate_progress_status(int position, int total) {
    return position_of("Tarkistetaan kaksoiskappaleita: %1/%2", position, total);
}

QString similar_progress_status(int position, int total) {
    return position_of("Verrataan kuvia: %1/%2", position, total);
}

// Counts three kinds of conflict by result.count and adds the number of existing destination
// folders; the container size is cast to std::int64_t to reach the formatter.
QString conflict_counts_line(const ConflictResult& result) {
    // Failed comparisons are not counted here; the table lists them.
    return QStringLiteral(
               "Täysin identtiset: %1  |  Samannimiset mutta erilaiset: %2  |  "
               "Lähteen nimiristiriidat: %3  |  Olemassa olevia kohdekansioita: %4")
        .arg(number(result.count(CONFLICT_IDENTICAL)), number(result.count(CONFLICT_DIFFERENT)),
             number(result.count(CONFLICT_SOURCE_COLLISION)),
             number(static_cast<std::int64_t>(result.existing_folders.size())));
}

QString conflict_done_status(bool cancelled) {
    return cancelled ? QStringLiteral("Kohderistiriitojen tarkistus keskeytettiin.")
                     : QStringLiteral("Kohderistiriitojen tarkistus valmis.");
}

// Unlike the counts line, this counts every item of the result, whatever its kind.
QString conflict_done_summary(const ConflictResult& result) {
    return QStringLiteral(
               "Ristiriitoja: %1. Olemassa olevia kohdekansioita: %2. Tiedostoja ei muutettu.")
        .arg(number(static_cast<std::int64_t>(result.items.size())),
             number(static_cast<std::int64_t>(result.existing_folders.size())));
}

QString duplicate_done_status(bool cancelled) {
    return cancelled ? QStringLiteral("Kaksoiskappaleiden tarkistus keskeytettiin.")
                     : QStringLiteral("Kaksoiskappaleiden tarkistus valmis.");
}

QString duplicate_done_summary(const DuplicateResult& result) {
    return QStringLiteral("Täysin identtisiä ryhmiä: %1. Tiedostoja ei muutettu.")
        .arg(number(static_cast<std::int64_t>(result.groups.size())));
}

// The group count comes from groups.size() and the file count from result.file_count(); the
// unreadable count is appended only when there are failures.
QString duplicate_found_line(const DuplicateResult& result) {
    QString line =
        QStringLiteral("Löytyi %1 ryhmää ja %2 tiedostoa. Tiedostoja ei ole poistettu tai siirretty.")
            .arg(number(static_cast<std::int64_t>(result.groups.size())), number(result.file_count()));
    // A file that could not be read may still have a twin; the user should
    // know that the answer is incomplete.
    if (!result.failures.isEmpty())
        line += QStringLiteral(" %1 tiedostoa ei voitu lukea.").arg(number(result.failures.size()));
    return line;
}

// The parameter is `number_` because a parameter named `number` would hide the helper it calls.
QString duplicate_group_title(int number_, int count) {
    return QStringLiteral("Ryhmä %1 (%2 tiedostoa)").arg(number(number_), number(count));
}

QString similar_done_status(bool cancelled) {
    return cancelled ? QStringLiteral("Lähes saman kuvan tarkistus keskeytettiin.")
                     : QStringLiteral("Lähes saman kuvan tarkistus valmis.");
}

QString similar_found_line(int groups) {
    return QStringLiteral(
               "Löytyi %1 mahdollista ryhmää. Tiedostoja ei ole poistettu, siirretty tai muutettu. "
               "Vertailu on suuntaa-antava ja sopii tarkistuksen avuksi.")
        .arg(number(groups));
}

QString similar_failures_line(int count) {
    return QStringLiteral("%1 kuvaa ei voitu analysoida.").arg(number(count));
}

QString similar_group_title(int number_, int count) {
    return QStringLiteral("Ryhmä %1 (%2 kuvaa)").arg(number(number_), number(count));
}

// The distance is written with a plain arg, not through format_number.
QString similar_distance_text(int distance) { return QStringLiteral("ero %1/64").arg(distance); }

// %1 is SIMILAR_IMAGE_LIMIT from the vocabulary and %2 the number of candidates found, so the
// question names the limit first.
QString similar_limit_question(int count) {
    return QStringLiteral(
               "Lähes saman kuvan tarkistus voi olla hidas. Tarkistetaan ensimmäiset %1 kuvaa %2 "
               "kuvasta?\n\nTiedostoja ei muuteta.")
        .arg(number(SIMILAR_IMAGE_LIMIT), number(count));
}

}  // namespace arkistomo
