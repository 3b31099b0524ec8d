// Command-line front end: the same engine as the window, for scripts and
// for trying a folder without the desktop.

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "vocabulary/vocabulary.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using namespace arkistomo;
using namespace arkistomo::cli;

QString examples_text() {
    return QStringLiteral(
        "\n"
        "Esimerkkejä:\n"
        "  arkistomo-cli preview Muistikortti Kuva-arkisto --json suunnitelma.json\n"
        "  arkistomo-cli sort Muistikortti Kuva-arkisto --mode copy --structure-policy year_month_day\n"
        "  arkistomo-cli sort Muistikortti Kuva-arkisto --mode move --only-new --yes\n"
        "  arkistomo-cli undo Kuva-arkisto\n"
        "  arkistomo-cli resume Kuva-arkisto\n"
        "  arkistomo-cli history Kuva-arkisto\n"
        "  arkistomo-cli conflicts Muistikortti Kuva-arkisto --json ristiriidat.json\n"
        "  arkistomo-cli duplicates Kuva-arkisto --json kaksoiskappaleet.json\n"
        "  arkistomo-cli similar Muistikortti --json samankaltaiset.json\n");
}

// The exit code line must agree with the ExitCode values in console.h: 0, 1, 2 and 3.
QString usage_text() {
    return QStringLiteral(
               "Käyttö: arkistomo-cli KOMENTO [VALINNAT]\n"
               "\n"
               "Järjestää valokuvat ja videot päivättyihin kansioihin.\n"
               "\n"
               "Komennot:\n"
               "  preview LÄHDE KOHDE [--json TIEDOSTO]   esikatsele suunnitelma\n"
               "  sort LÄHDE KOHDE                        kopioi tai siirrä tiedostot kohdekansioon\n"
               "  undo KOHDE                              kumoa viimeisin siirto\n"
               "  resume KOHDE                            jatka keskeytynyttä ajoa\n"
               "  history KOHDE                           näytä kohdekansion ajohistoria\n"
               "  conflicts LÄHDE KOHDE [--json TIEDOSTO] tarkista kohderistiriidat\n"
               "  duplicates LÄHDE [KOHDE] [--json TIEDOSTO]\n"
               "                                          etsi täysin identtiset kaksoiskappaleet\n"
               "  similar LÄHDE [--json TIEDOSTO]         etsi lähes samat kuvat\n"
               "  --help                                  näytä tämä ohje\n"
               "  --version                               näytä versio\n"
               "\n"
               "Poistumiskoodit: 0 valmis, 1 valmis virhein, 2 keskeytetty ennen alkua "
               "(virheellinen käyttö tai vastaus ei), 3 peruttu (Ctrl+C).\n"
               "\n") +
           cli::options_help() + examples_text();
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Dropping the program name leaves the command word at args[0].
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        // No arguments at all prints the usage to standard error and exits with 2, whereas --help
        // prints it to standard output and exits with 0.
        print_err(usage_text());
        return EXIT_REFUSED;
    }
    const QString command = args.first();
    // Help and version are recognised only as the first word; after a command word they are handed
    // to the option parser like any other option.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        print_out(usage_text());
        return EXIT_DONE;
    }
    if (command == QLatin1String("--version")) {
        print_out(QStringLiteral("arkistomo-cli ") + APP_VERSION);
        return EXIT_DONE;
    }
    using Command = int (*)(const CommandLine&);
    // Names are matched exactly and case-sensitively against this table, so a new command needs a
    // pair here as well as its declaration in commands.h.
    const std::pair<const char*, Command> commands[] = {{"preview", preview_command},
                                                        {"sort", sort_command},
                                                        {"undo", undo_command},
                                                        {"resume", resume_command},
                                                        {"history", history_command},
                                                        {"conflicts", conflicts_command},
                                                        {"duplicates", duplicates_command},
                                                        {"similar", similar_command}};
    for (const auto& [name, run] : commands) {
        if (command != QLatin1String(name)) continue;
        // Read only: the command line never writes the settings file.
        SettingsStore settings(application_settings_path());
        settings.load();
        QString error;
        // The command word is dropped again so the parser sees only the positional arguments and
        // options.
        const auto parsed = parse_command_line(args.mid(1), error, settings);
        if (!parsed) {
            // A bad option or unknown workflow stops here with 2, before the command runs.
            print_err(error);
            return EXIT_REFUSED;
        }
        // The command's own return value becomes the process exit code.
        return run(*parsed);
    }
    // Any first word not in the table is refused with 2 and a pointer to the help.
    print_err(QStringLiteral("Tuntematon komento: %1\nKatso ohje: arkistomo-cli --help").arg(command));
    return EXIT_REFUSED;
}
