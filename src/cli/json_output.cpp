#include "cli/json_output.h"

#include <QDir>

#include "cli/console.h"
#include "transfer/atomic_json.h"

namespace arkistomo::cli {

bool write_json_output(const QString& path, const nlohmann::ordered_json& document) {
    try {
        atomic_json_write(QDir::cleanPath(QDir::current().absoluteFilePath(path)), document);
        return true;
    } catch (const std::exception& error) {
        print_err(QStringLiteral("JSON-tiedostoa ei voitu kirjoittaa: %1").arg(QString::fromUtf8(error.what())));
        return false;
    }
}

}  // namespace arkistomo::cli
