#pragma once
// Reading the command line: folders, policy keys and switches. Every option
// mirrors a setting of the window.

#include "catalogue/scan_worker.h"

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
};

/// The settings payload of these options, as the run history stores it.
nlohmann::ordered_json settings_payload(const CommandLine& command);

/// Parses the arguments after the command name. On a bad option the result
/// is empty and `error` holds a Finnish explanation.
std::optional<CommandLine> parse_command_line(const QStringList& args, QString& error);

/// The option part of the help text.
QString options_help();

}  // namespace arkistomo::cli
