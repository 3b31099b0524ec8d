/*
 * Lists the run history stored in a destination folder as a table, one line per run, under a fixed
 * header. Members are read as text, so a missing count prints as 0 and a missing flag as false.
 */
#include "cli/commands.h"
#include "cli/console.h"
#include "platform/destination_checks.h"
#include "storage/json_values.h"
#include "transfer/run_history.h"

namespace arkistomo::cli {
namespace {

QString number(const nlohmann::ordered_json& entry, const char* key) {
    const QString text = json_member_text(entry, key);
    // An absent or empty member prints as 0 so the counts column never has a gap.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

bool flag(const nlohmann::ordered_json& entry, const char* key) {
    const auto it = entry.find(key);
    // Only a real JSON true counts; a missing key, a string or a number gives false.
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

QString kind(const nlohmann::ordered_json& entry) {
    if (flag(entry, "test_run")) return QStringLiteral("Testi");
    // A test run is labelled Testi whatever its mode; otherwise only mode "move" is Siirto, and
    // any other or missing mode shows as Kopiointi.
    return json_member_text(entry, "mode") == QLatin1String("move") ? QStringLiteral("Siirto") : QStringLiteral("Kopiointi");
}

}  // namespace

int history_command(const CommandLine& command) {
    if (command.positional.size() != 1) {
        print_err(QStringLiteral("Käyttö: arkistomo-cli history KOHDE"));
        return EXIT_REFUSED;
    }
    const auto entries = load_history(absolute_folder(command.positional[0]));
    if (entries.empty()) {
        print_out(QStringLiteral("Ajohistoriaa ei löytynyt tästä kohdekansiosta."));
        return EXIT_DONE;
    }
    print_out(QStringLiteral("Aika                 Toiminto   Tila         Tulos  |  Lähdekansio  |  Raportti"));
    for (const auto& entry : entries) {
        // The HTML report is shown when recorded; the CSV path only when no HTML report is stored.
        const QString report = json_member_text(entry, "html_report").isEmpty() ? json_member_text(entry, "csv_report") : json_member_text(entry, "html_report");
        // Negative widths left-align and pad each cell, 19 characters for the time with its T
        // replaced by a space, 9 for the kind and 11 for the state, so rows line up under the
        // header.
        print_out(QStringLiteral("%1  %2  %3  Kopioitu %4 | Siirretty %5 | Virheitä %6  |  %7  |  %8")
                      .arg(json_member_text(entry, "timestamp").replace(QLatin1Char('T'), QLatin1Char(' ')), -19)
                      .arg(kind(entry), -9)
                      .arg(flag(entry, "cancelled") ? QStringLiteral("Keskeytetty") : QStringLiteral("Valmis"), -11)
                      .arg(number(entry, "copied"), number(entry, "moved"), number(entry, "errors"),
                           json_member_text(entry, "source"), report));
    }
    return EXIT_DONE;
}

}  // namespace arkistomo::cli
