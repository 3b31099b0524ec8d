#pragma once
// Continuing an interrupted run: what is left to do, with which mode and
// policies, and the texts that offer and confirm it.

#include "catalogue/media_record.h"
#include "transfer/sort_worker.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace arkistomo {

struct ResumePlan {
    std::vector<MediaRecord> records;  ///< stored records from "next_index" on that can be read
    std::vector<std::int64_t> record_indices;  ///< each record's position in the stored list
    QString mode;                      ///< "move" only when stored so; otherwise "copy"
    SortPolicies policies;             ///< stored, with the defaults of a resumed run
    std::int64_t next_index = 0;
    /// Every record is handled, but the interrupted run was killed before
    /// its reports and manifest were written: resuming writes them.
    bool owes_reports = false;
    QString stored_source;
    nlohmann::ordered_json state;
    /// Why the state must not be resumed (run_state_damage); empty when it may.
    QString damage;
};

/// The plan for a resumable state (as given by load_resume_state). Taken,
/// not copied: the state of a large run holds every record.
ResumePlan resume_plan(nlohmann::ordered_json state);

/// The destination's stored run read and planned, or none when no
/// resumable run is stored; then what a run killed at its very end left
/// behind is cleaned up now rather than at some later run. Reads the whole
/// state: seconds for a run of a hundred thousand files.
std::optional<ResumePlan> read_resume_plan(const QString& destination);

/// The sort run that continues the plan in the destination; takes the
/// plan's records and state.
SortRequest resume_request(ResumePlan plan, const QString& destination);

/// The start-up status line that offers a stored run.
QString resume_offer_text(const nlohmann::ordered_json& state);
/// The same line for a number of records left.
QString resume_offer_text(std::int64_t remaining);

/// True when the stored source folder is given and differs from the window's.
bool resume_source_differs(const ResumePlan& plan, const QString& current_source);

inline const QString RESUME_NO_DESTINATION =
    QStringLiteral("Valitse ensin kohdekansio, johon keskeytynyt ajo tallennettiin.");
/// While the window reads the stored run before its questions.
inline const QString RESUME_READING_STATUS = QStringLiteral("Luetaan keskeytyneen ajon tietoja…");
inline const QString RESUME_NOTHING_FOUND =
    QStringLiteral("Jatkamiskelpoista keskeytynyttä ajoa ei löytynyt tästä kohdekansiosta.");
inline const QString RESUME_NOTHING_LEFT =
    QStringLiteral("Keskeytyneessä ajossa ei ole enää käsittelemättömiä tiedostoja.");
inline const QString RESUME_SOURCE_DIFFERS_QUESTION = QStringLiteral(
    "Keskeytyneen ajon lähdekansio poikkeaa nykyisestä valinnasta. Jatketaanko tallennettujen "
    "tiedostopolkujen perusteella?");

QString resume_question(const ResumePlan& plan);

}  // namespace arkistomo
