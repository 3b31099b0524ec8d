/*
 * Writes a command's --json file through write_json_object, resolving a relative path against the
 * working folder, and turns any exception into a printed message and a false result.
 */
#include "cli/json_output.h"

#include "common/error_text.h"

#include <QDir>

#include "cli/console.h"

namespace arkistomo::cli {

QString json_write_failed_text(const std::exception& error) {
    return QStringLiteral("JSON-tiedostoa ei voitu kirjoittaa: %1").arg(error_text(error));
}

bool write_json_output(const QString& path, const std::function<void(JsonObjectStream&)>& write) {
    try {
        write_json_object(QDir::cleanPath(QDir::current().absoluteFilePath(path)), write);
        return true;
    } catch (const std::exception& error) {
        print_err(json_write_failed_text(error));
        return false;
    }
}

}  // namespace arkistomo::cli
