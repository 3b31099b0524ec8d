#include "transfer/run_state.h"

#include <exception>

#include "catalogue/vocabulary.h"
#include "platform/durable_file.h"
#include "platform/filesystem_path.h"
#include "transfer/json_values.h"
#include "transfer/run_reports.h"

namespace arkistomo {
namespace {

using json = nlohmann::ordered_json;

bool resumable_status(const json& status) {
    if (!status.is_string()) return false;
    QString text = QString::fromStdString(status.get<std::string>());
    return text == RUN_STATUS_RUNNING || text == RUN_STATUS_CANCELLED || text == RUN_STATUS_ERROR;
}

std::optional<json> read_json_file(const QString& path) {
    std::optional<QByteArray> bytes = read_file_shared(path);
    if (!bytes) return std::nullopt;
    json value = json::parse(bytes->begin(), bytes->end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

QString run_state_path(const QString& destination) {
    return join_native(reports_directory(destination), RUN_STATE_FILE_NAME);
}

std::optional<std::int64_t> stored_next_index(const json& state) {
    auto it = state.find("next_index");
    if (it == state.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
        return 0;
    std::optional<std::int64_t> index = json_whole_number(*it, Fractions::reject);
    if (index && *index < 0) return std::nullopt;
    return index;
}

std::optional<json> load_resume_state(const QString& destination) {
    try {
        // Only reads: the button refresh asks about every destination the
        // user types, and must not leave report folders behind.
        QString path = join_native(join_native(destination, REPORTS_FOLDER), RUN_STATE_FILE_NAME);
        std::optional<json> state = read_json_file(path);
        if (!state || !state->is_object()) return std::nullopt;
        auto status = state->find("status");
        if (status == state->end() || !resumable_status(*status)) return std::nullopt;
        auto records = state->find("records");
        if (records == state->end() || !records->is_array()) return std::nullopt;
        std::optional<std::int64_t> next = stored_next_index(*state);
        if (!next || *next >= static_cast<std::int64_t>(records->size())) return std::nullopt;
        return state;
    } catch (const std::exception&) {
        // Out of memory on a huge file: nothing to resume either.
        return std::nullopt;
    }
}

}  // namespace arkistomo
