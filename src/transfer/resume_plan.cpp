/*
 * Turns a stored run state into a plan for resuming it, and builds the texts that go with that
 * plan. read_resume_plan loads the state. resume_plan then reads the mode, policies, source and
 * damage, and collects the readable records from next_index on. resume_request moves the plan into
 * a SortRequest. A value that is missing or unreadable takes a default rather than failing the
 * plan.
 */
#include "transfer/resume_plan.h"

#include "catalogue/formatting.h"
#include "storage/json_values.h"
#include "transfer/leftover_cleanup.h"
#include "transfer/record_json.h"
#include "transfer/run_state.h"
#include "transfer/stored_state_check.h"
#include "vocabulary/policies.h"

#include <algorithm>

namespace arkistomo {
namespace {

bool stored_flag(const nlohmann::ordered_json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    // A missing or null flag takes the fallback; any other value goes through json_truthy.
    if (it == object.end() || it->is_null()) return fallback;
    return json_truthy(*it);
}

SortPolicies stored_policies(const nlohmann::ordered_json& state) {
    nlohmann::ordered_json policies = nlohmann::ordered_json::object();
    // A missing or non-object "policies" is treated as an empty object, so every policy takes its
    // default, with only_new true.
    if (const auto it = state.find("policies"); it != state.end() && it->is_object()) policies = *it;
    SortPolicies p;
    p.duplicate_policy = json_member_text(policies, "duplicate_policy", DUPLICATE_SHA256);
    p.only_new = stored_flag(policies, "only_new", true);
    p.rename_policy = json_member_text(policies, "rename_policy", RENAME_ORIGINAL);
    p.verify_policy = json_member_text(policies, "verify_policy", VERIFY_SIZE_MTIME);
    return p;
}

std::int64_t remaining(const nlohmann::ordered_json& state) {
    const auto records = state.find("records");
    const std::int64_t total = records != state.end() && records->is_array() ? static_cast<std::int64_t>(records->size()) : 0;
    // The result is clamped at zero: 10 records with a next_index of 12 give 0, not -2. A missing
    // records list counts as 0 records.
    return std::max<std::int64_t>(0, total - stored_next_index(state).value_or(0));
}

}  // namespace

ResumePlan resume_plan(nlohmann::ordered_json stored) {
    ResumePlan plan;
    plan.state = std::move(stored);
    const nlohmann::ordered_json& state = plan.state;
    // A negative stored next_index starts the plan at 0.
    plan.next_index = std::max<std::int64_t>(0, stored_next_index(state).value_or(0));
    // Any stored mode other than MODE_MOVE, including unknown text, resumes as a copy.
    plan.mode = json_member_text(state, "mode", MODE_COPY) == MODE_MOVE ? MODE_MOVE : MODE_COPY;
    plan.policies = stored_policies(state);
    plan.stored_source = json_member_text(state, "source", QString());
    plan.damage = run_state_damage(state);
    const auto records = state.find("records");
    if (records == state.end() || !records->is_array()) return plan;
    // A next_index at or past the end, such as 10 with 10 records, adds no records, but the plan
    // still owes the reports.
    plan.owes_reports = plan.next_index >= static_cast<std::int64_t>(records->size());
    for (std::size_t i = static_cast<std::size_t>(plan.next_index); i < records->size(); ++i) {
        // Unreadable records are skipped, so record_indices can have gaps: if index 5 cannot be
        // read, the list goes 4, 6.
        if (auto record = record_from_data(unpacked_record((*records)[i]))) {
            plan.records.push_back(std::move(*record));
            plan.record_indices.push_back(static_cast<std::int64_t>(i));
        }
    }
    return plan;
}

std::optional<ResumePlan> read_resume_plan(const QString& destination) {
    std::optional<nlohmann::ordered_json> state = load_resume_state(destination);
    if (!state) {
        // With no resumable state, what a run left behind is cleaned up now.
        clean_up_destination(destination);
        return std::nullopt;
    }
    return resume_plan(std::move(*state));
}

SortRequest resume_request(ResumePlan plan, const QString& destination) {
    SortRequest request;
    request.destination = destination;
    request.mode = plan.mode;
    request.policies = plan.policies;
    request.records = std::move(plan.records);
    request.record_indices = std::move(plan.record_indices);
    request.resume_state = std::move(plan.state);
    request.resume_offset = plan.next_index;
    // An empty damage text means the state may be resumed undamaged.
    request.resume_state_undamaged = plan.damage.isEmpty();
    request.run_source = plan.stored_source;
    return request;
}

QString resume_offer_text(const nlohmann::ordered_json& state) { return resume_offer_text(remaining(state)); }

QString resume_offer_text(std::int64_t remaining) {
    return QStringLiteral("Keskeytynyt ajo löytyi: %1 tiedostoa voidaan jatkaa turvallisesti.")
        .arg(format_number(remaining));
}

bool resume_source_differs(const ResumePlan& plan, const QString& current_source) {
    // An empty stored source never counts as different. Only the current source is trimmed before
    // the comparison.
    return !plan.stored_source.isEmpty() && plan.stored_source != current_source.trimmed();
}

QString resume_question(const ResumePlan& plan) {
    // The count is the number of records that could be read, which can be lower than the
    // remaining(state) figure shown by resume_offer_text.
    return QStringLiteral(
               "Jatketaanko keskeytynyttä ajoa?\n\nJäljellä: %1 tiedostoa\nToiminto: %2\n\n"
               "Ohjelma tunnistaa jo onnistuneet identtiset kopiot eikä tee niistä uutta numeroitua kopiota.")
        .arg(format_number(static_cast<std::int64_t>(plan.records.size())),
             plan.mode == MODE_MOVE ? QStringLiteral("siirto") : QStringLiteral("kopiointi"));
}

}  // namespace arkistomo
