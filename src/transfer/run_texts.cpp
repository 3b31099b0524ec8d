/*
 * Builds the progress, status and summary texts for a sort run or an undo. Each is a fixed
 * template filled with QString::arg, with counts passed through format_number. The functions read
 * only the event or result they are given and keep no state, so they can be called for any event
 * in any order.
 */
#include "transfer/run_texts.h"

#include "catalogue/formatting.h"

namespace arkistomo {

QString sort_progress_text(const SortProgress& p) {
    const SortCounters& c = p.counters;
    // The success count adds copied and moved, so 3 copies and 2 moves show as 5. Skipped sums the
    // three skip counters, and the failure count comes from the event itself.
    return QStringLiteral(
               "Järjestellään: %1/%2 — onnistui %3, varmennettu %4, ohitettu %5, virheitä %6")
        .arg(format_number(p.handled), format_number(p.total), format_number(c.copied + c.moved),
             format_number(c.verified), format_number(c.skipped()), format_number(p.failure_count));
}

QString sort_status_text(const SortResult& r) {
    // test_run is checked first, so a cancelled test run gets the test-copy wording.
    if (r.test_run)
        return r.cancelled ? QStringLiteral("Testikopio keskeytettiin turvallisesti.")
                           : QStringLiteral("Testikopio valmis.");
    return r.cancelled ? QStringLiteral("Järjestely keskeytettiin turvallisesti.")
                       : QStringLiteral("Järjestely valmis.");
}

QString sort_summary_text(const SortResult& r) {
    // The error count is the length of the failures list, one per failure line.
    return QStringLiteral(
               "Kopioitu %1 | Siirretty %2 | Samannimisenä ohitettu %3 | Vain uusina ohitettu %4 | "
               "Varmennettu %5 | Virheitä %6.")
        .arg(format_number(r.copied), format_number(r.moved), format_number(r.duplicate_skipped),
             format_number(r.only_new_skipped), format_number(r.verified),
             format_number(r.failures.size()));
}

QString undo_progress_text(const UndoProgress& p) {
    return QStringLiteral("Palautetaan: %1/%2 — palautettu %3, ohitettu %4, virheitä %5")
        .arg(format_number(p.current), format_number(p.pending), format_number(p.restored),
             format_number(p.skipped), format_number(p.failures));
}

QString undo_status_text(const UndoDone& done) {
    return done.cancelled ? QStringLiteral("Palautus keskeytettiin turvallisesti.")
                          : QStringLiteral("Palautus valmis.");
}

QString manifest_read_failed_text(const QString& error) {
    return QStringLiteral("Siirtoraportin lukeminen epäonnistui: %1").arg(error);
}

QString undo_latest_question(std::size_t pending) {
    // The two newlines leave a blank line between the question and its note.
    return QStringLiteral(
               "Palautetaanko %1 tiedostoa alkuperäisiin kansioihin?\n\nPalautus ei ylikirjoita "
               "alkuperäiseen paikkaan syntynyttä uutta tiedostoa.")
        .arg(format_number(static_cast<std::int64_t>(pending)));
}

}  // namespace arkistomo
