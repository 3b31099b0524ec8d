/*
 * Checks a chosen source and destination folder in a fixed order and collects warnings about the
 * destination. A hard fault, such as an empty field, a missing source, the same folder twice, a
 * destination inside the source, or an unwritable destination, shows one message and returns
 * nothing. Softer cases, a source inside the destination or a removable, network or synchronised
 * destination, ask a question through ValidationPrompts. A yes is stored in the caller's
 * warned_safety set under a prefix plus the resolved pair, so the same pair is not asked about
 * again. Containment uses resolved paths; the returned pair does not.
 */
#include "planning/folder_validation.h"

#include "platform/destination_checks.h"
#include "catalogue/media_discovery.h"

#include <QFileInfo>
#include <QStringList>

namespace arkistomo {

QStringList destination_warnings(const QString& destination) {
    QStringList warnings;
    const QString kind = drive_kind(destination);
    // Compares the Finnish labels drive_kind returns; any other kind adds no drive warning, while
    // the cloud check below can add one either way.
    if (kind == QLatin1String("irrotettava levy"))
        warnings << QStringLiteral("Kohde on irrotettava levy. Varmista, ettei levy irtoa kesken käsittelyn.");
    else if (kind == QLatin1String("verkkolevy"))
        warnings << QStringLiteral("Kohde on verkkolevy. Varmista verkkoyhteys ja riittävä tila ennen suurta ajoa.");
    if (is_cloud_path(destination))
        warnings << QStringLiteral(
            "Kohde näyttää synkronointikansiolta (esim. OneDrive/Dropbox). Synkronointi voi "
            "hidastaa suurta ajoa tai viedä pilvitilaa.");
    return warnings;
}

namespace {

// Asks once per key; a yes is remembered for the rest of the program's life.
bool confirm_once(const QString& key, const QString& question, std::set<QString>& warned,
                  ValidationPrompts& prompts) {
    if (warned.count(key)) return true;
    // A no is not stored, so the same question is asked again on the next attempt.
    if (!prompts.ask(question)) return false;
    warned.insert(key);
    return true;
}

}  // namespace

std::optional<FolderPair> validate_folders(const QString& source_text,
                                           const QString& destination_text,
                                           std::set<QString>& warned_safety,
                                           ValidationPrompts& prompts) {
    const QString source_typed = source_text.trimmed();
    const QString destination_typed = destination_text.trimmed();
    // Whitespace-only input counts as empty; this case is a warning rather than an error.
    if (source_typed.isEmpty() || destination_typed.isEmpty()) {
        prompts.warning(QStringLiteral("Valitse sekä lähde- että kohdekansio."));
        return std::nullopt;
    }
    const QString source = expand_home(source_typed);
    const QString destination = expand_home(destination_typed);
    // Only the source must exist here; the destination is tested for writing later.
    if (!QFileInfo(source).isDir()) {
        prompts.error(QStringLiteral("Lähdekansiota ei löydy."));
        return std::nullopt;
    }
    const auto source_resolved = resolved_path(source);
    const auto destination_resolved = resolved_path(destination);
    // Containment both ways means the two resolve to one folder. This is only checked when both
    // paths resolve.
    if (source_resolved && destination_resolved && is_inside(*source_resolved, *destination_resolved) &&
        is_inside(*destination_resolved, *source_resolved)) {
        prompts.error(QStringLiteral("Lähde- ja kohdekansio eivät voi olla samat."));
        return std::nullopt;
    }
    // An unresolvable path falls back to its home-expanded form, so the containment checks still
    // run.
    const QString src = source_resolved.value_or(source);
    const QString dst = destination_resolved.value_or(destination);
    if (is_inside(dst, src)) {
        prompts.error(QStringLiteral(
            "Kohdekansio on lähdekansion sisällä. Tämä voisi aiheuttaa saman aineiston käsittelyn "
            "uudelleen.\n\nValitse kohdekansioksi lähdekansion ulkopuolinen kansio."));
        return std::nullopt;
    }
    // For example, source /a and destination /b give "/a|/b", stored as "parent:/a|/b" or
    // "warn:/a|/b".
    const QString pair = src + QLatin1Char('|') + dst;
    if (is_inside(src, dst) &&
        !confirm_once(QStringLiteral("parent:") + pair,
                      QStringLiteral("Lähdekansio sijaitsee kohdekansion sisällä. Tämä ei yleensä ole "
                                     "paras rakenne, koska kohde voi sisältää myös lähdeaineiston.\n\n"
                                     "Jatketaanko silti?"),
                      warned_safety, prompts))
        return std::nullopt;
    // The write test and the drive warnings use the expanded, unresolved destination.
    const WriteTest write = can_write_to(destination);
    if (!write.ok) {
        prompts.error(QStringLiteral("Kohdekansioon ei voida kirjoittaa.\n\n") + write.reason);
        return std::nullopt;
    }
    const QStringList warnings = destination_warnings(destination);
    if (!warnings.isEmpty() &&
        !confirm_once(QStringLiteral("warn:") + pair,
                      warnings.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nJatketaanko?"),
                      warned_safety, prompts))
        return std::nullopt;
    // Returns the home-expanded paths, not the resolved ones used for the checks.
    return FolderPair{source, destination};
}

}  // namespace arkistomo
