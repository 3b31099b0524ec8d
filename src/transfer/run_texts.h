#pragma once
// The texts both front ends show while a sort run or an undo goes on and
// when it ends: the progress line, the status line and the summary line.

#include <QString>
#include <cstddef>

#include "transfer/sort_result.h"
#include "transfer/undo_worker.h"

namespace arkistomo {

/// "Järjestellään: {handled}/{total} — onnistui …, varmennettu …, …"
QString sort_progress_text(const SortProgress& progress);
/// "Järjestely valmis." and its cancelled and test-run forms.
QString sort_status_text(const SortResult& result);
/// "Kopioitu … | Siirretty … | … | Virheitä …."
QString sort_summary_text(const SortResult& result);

/// "Palautetaan: {current}/{pending} — palautettu …, ohitettu …, virheitä …"
QString undo_progress_text(const UndoProgress& progress);
/// "Palautus valmis." or "Palautus keskeytettiin turvallisesti."
QString undo_status_text(const UndoDone& done);

inline const QString UNDO_NOTHING_FOUND =
    QStringLiteral("Kumottavaa siirtoa ei löytynyt valitusta kohdekansiosta.");
inline const QString UNDO_LATEST_ALL_DONE =
    QStringLiteral("Tämän siirron palautettavat tiedostot on jo käsitelty.");
/// "Siirtoraportin lukeminen epäonnistui: {error}"
QString manifest_read_failed_text(const QString& error);
/// The question before the latest move is put back.
QString undo_latest_question(std::size_t pending);

}  // namespace arkistomo
