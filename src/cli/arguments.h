#pragma once
// Reading the command line: folders, policy keys and switches. Every option
// mirrors a setting of the window.

#include "preview/scan_worker.h"
#include "settings/option_values.h"
#include "settings/settings_file.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace arkistomo::cli {

/// Options of every command that scans a source.
struct CommandLine {
    QStringList positional;
    ScanOptions scan;
    QString json_path;          ///< --json FILE
    bool assume_yes = false;    ///< --yes
    bool timing = false;        ///< --timing
    QString mode = QStringLiteral("copy");
    QString duplicate_policy = QStringLiteral("sha256");
    QString rename_policy = QStringLiteral("original");
    QString verify_policy = QStringLiteral("size_mtime");
    bool only_new = false;
    QString excluded_folders_text = DEFAULT_EXCLUDED_FOLDERS;  ///< as typed
    QString update_url = DEFAULT_UPDATE_URL;
};

/// The command line that these option values and aliases give, before any
/// option of the command line itself.
CommandLine command_line_from(const OptionValues& values, const DeviceAliases& aliases);

/// The option values of a command line, as the window would hold them.
OptionValues option_values_of(const CommandLine& command);

/// The settings payload of these options, as the run history stores it.
nlohmann::ordered_json settings_payload(const CommandLine& command);

/// Parses the arguments after the command name on top of the user's
/// settings: their device aliases always, and the options of the saved
/// workflow named by --profile. On a bad option or an unknown workflow the
/// result is empty and `error` holds a Finnish explanation. The settings
/// are only read.
std::optional<CommandLine> parse_command_line(const QStringList& args, QString& error,
                                              SettingsStore& settings);

/// The option part of the help text.
QString options_help();

}  // namespace arkistomo::cli
