// Command-line front end: the same engine as the window, for scripts and
// for trying a folder without the desktop.

#include "catalogue/vocabulary.h"
#include "cli/console.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using namespace arkistomo;
using namespace arkistomo::cli;

QString usage_text() {
    return QStringLiteral(
        "Käyttö: arkistomo-cli KOMENTO [VALINNAT]\n"
        "\n"
        "Järjestää valokuvat ja videot päivättyihin kansioihin.\n"
        "\n"
        "Valinnat:\n"
        "  --help       näytä tämä ohje\n"
        "  --version    näytä versio");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        print_err(usage_text());
        return EXIT_REFUSED;
    }
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        print_out(usage_text());
        return EXIT_DONE;
    }
    if (command == QLatin1String("--version")) {
        print_out(QStringLiteral("arkistomo-cli ") + APP_VERSION);
        return EXIT_DONE;
    }
    print_err(QStringLiteral("Tuntematon komento: %1\nKatso ohje: arkistomo-cli --help").arg(command));
    return EXIT_REFUSED;
}
