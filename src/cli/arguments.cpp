/*
 * Parses the program's command line into a CommandLine and converts between it and the
 * OptionValues form that settings and profiles store. A saved profile named by --profile is read
 * first and supplies the defaults. Every other option then overrides it, in the order given.
 * Switches come from flags(); options that take a value come from valued(), each with its allowed
 * keys for error messages. A failure returns no result and a Finnish message in the error
 * out-parameter.
 */
#include "cli/arguments.h"

#include "settings/settings_payload.h"
#include "vocabulary/policies.h"

#include <functional>
#include <map>

namespace arkistomo::cli {
namespace {

using Flag = std::function<void(CommandLine&)>;
using Valued = std::function<bool(CommandLine&, const QString&, QString&)>;

// A policy option accepts only the keys of its label map.
Valued policy(const LabelMap& labels, QString ScanOptions::*field) {
    // The label map is captured by reference, so the map returned by the label function must
    // outlive this lambda, which valued() keeps for the life of the process.
    return [&labels, field](CommandLine& c, const QString& v, QString& err) {
        // Returning false with the error left empty lets parse_command_line write the message that
        // lists the allowed keys.
        if (!is_policy_key(labels, v)) return false;
        c.scan.*field = v;
        (void)err;
        return true;
    };
}

// Same as policy, but it writes a field of CommandLine itself instead of a field of its
// ScanOptions.
Valued run_policy(const LabelMap& labels, QString CommandLine::*field) {
    return [&labels, field](CommandLine& c, const QString& v, QString&) {
        if (!is_policy_key(labels, v)) return false;
        c.*field = v;
        return true;
    };
}

// Keys in the map's iteration order; they become the list of allowed values in error messages.
QStringList keys_of(const LabelMap& labels) {
    QStringList keys;
    for (const auto& entry : labels) keys << entry.first;
    return keys;
}

// Switches that take no value. Each one only sets state, so of "--subfolders --no-subfolders" the
// last one given wins.
const std::map<QString, Flag>& flags() {
    static const std::map<QString, Flag> map = {
        {"--yes", [](CommandLine& c) { c.assume_yes = true; }},
        {"--timing", [](CommandLine& c) { c.timing = true; }},
        {"--subfolders", [](CommandLine& c) { c.scan.include_subfolders = true; }},
        {"--no-subfolders", [](CommandLine& c) { c.scan.include_subfolders = false; }},
        {"--separate-media", [](CommandLine& c) { c.scan.separate_media = true; }},
        {"--no-separate-media", [](CommandLine& c) { c.scan.separate_media = false; }},
        {"--only-new", [](CommandLine& c) { c.only_new = true; }},
        {"--include-images", [](CommandLine& c) { c.scan.filter.media_types.insert(MEDIA_IMAGE); }},
        {"--no-include-images", [](CommandLine& c) { c.scan.filter.media_types.remove(MEDIA_IMAGE); }},
        {"--include-raw", [](CommandLine& c) { c.scan.filter.media_types.insert(MEDIA_RAW); }},
        {"--no-include-raw", [](CommandLine& c) { c.scan.filter.media_types.remove(MEDIA_RAW); }},
        {"--include-videos", [](CommandLine& c) { c.scan.filter.media_types.insert(MEDIA_VIDEO); }},
        {"--no-include-videos", [](CommandLine& c) { c.scan.filter.media_types.remove(MEDIA_VIDEO); }},
        {"--include-sidecars", [](CommandLine& c) { c.scan.filter.media_types.insert(MEDIA_SIDECAR); }},
        {"--no-include-sidecars", [](CommandLine& c) { c.scan.filter.media_types.remove(MEDIA_SIDECAR); }},
    };
    return map;
}

// Splits at the first '=': "Canon EOS=Kamera" gives the key device_alias_key("Canon EOS") and the
// name clean_folder_component("Kamera").
bool add_alias(CommandLine& c, const QString& value, QString& error) {
    const qsizetype eq = value.indexOf(QLatin1Char('='));
    // indexOf gives -1 when there is no '=' and 0 when the raw name is empty; both are rejected.
    if (eq <= 0) {
        error = QStringLiteral("Laitenimen muoto on --alias \"RAAKANIMI=Näytettävä nimi\": %1").arg(value);
        return false;
    }
    const QString key = device_alias_key(value.left(eq));
    const QString name = clean_folder_component(value.mid(eq + 1), QString());
    // A part that its cleaning leaves empty is rejected with a message of its own.
    if (key.isEmpty() || name.isEmpty()) {
        error = QStringLiteral("Laitenimi ei kelpaa: %1").arg(value);
        return false;
    }
    c.scan.device_aliases.set(key, name);
    return true;
}

// Options that need a value, each paired with the keys listed when its value is rejected; an empty
// key list means free text. --json also rejects an empty value, and its error message then lists
// no keys.
const std::map<QString, std::pair<Valued, QStringList>>& valued() {
    static const std::map<QString, std::pair<Valued, QStringList>> map = {
        {"--fallback-policy", {policy(FALLBACK_LABELS(), &ScanOptions::fallback_policy), keys_of(FALLBACK_LABELS())}},
        {"--structure-policy", {policy(STRUCTURE_LABELS(), &ScanOptions::structure_policy), keys_of(STRUCTURE_LABELS())}},
        {"--month-format", {policy(MONTH_FORMAT_LABELS(), &ScanOptions::month_format), keys_of(MONTH_FORMAT_LABELS())}},
        {"--device-grouping", {policy(DEVICE_GROUP_LABELS(), &ScanOptions::device_grouping), keys_of(DEVICE_GROUP_LABELS())}},
        {"--rename-policy", {run_policy(RENAME_LABELS(), &CommandLine::rename_policy), keys_of(RENAME_LABELS())}},
        {"--duplicate-policy", {run_policy(DUPLICATE_LABELS(), &CommandLine::duplicate_policy), keys_of(DUPLICATE_LABELS())}},
        {"--verify-policy", {run_policy(VERIFY_LABELS(), &CommandLine::verify_policy), keys_of(VERIFY_LABELS())}},
        {"--mode", {run_policy(MODE_LABELS(), &CommandLine::mode), keys_of(MODE_LABELS())}},
        {"--default-device", {[](CommandLine& c, const QString& v, QString&) { c.scan.default_device = v.trimmed(); return true; }, {}}},
        {"--excluded-folders", {[](CommandLine& c, const QString& v, QString&) { c.excluded_folders_text = v; c.scan.filter.excluded_folders = parse_excluded_folders(v); return true; }, {}}},
        {"--json", {[](CommandLine& c, const QString& v, QString&) { c.json_path = v; return !v.isEmpty(); }, {}}},
        {"--alias", {add_alias, {}}},
        // Read before every other option; see parse_command_line.
        {"--profile", {[](CommandLine&, const QString&, QString&) { return true; }, {}}},
    };
    return map;
}

// "--name=value" and "--name value" are both accepted.
bool split_option(const QStringList& args, qsizetype& i, QString& name, std::optional<QString>& value) {
    name = args[i];
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    // "--mode=move" gives the name "--mode" and the value "move"; any further '=' stays in the
    // value.
    if (eq > 0) {
        value = name.mid(eq + 1);
        name = name.left(eq);
    } else if (valued().count(name) && i + 1 < args.size()) {
        value = args[++i];
    }
    return true;
}

// The name given with --profile, if any; the last one counts.
std::optional<QString> profile_name(const QStringList& args) {
    std::optional<QString> name;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Stops at "--" as the main loop does, so a folder named "--profile" after it is not read
        // as the option.
        if (args[i] == QLatin1String("--")) break;
        if (!args[i].startsWith(QLatin1String("--"))) continue;
        QString option;
        std::optional<QString> value;
        // split_option skips values exactly as the main loop does: in "--json --profile", the
        // second word is the value of --json, not an option.
        split_option(args, i, option, value);
        // A later --profile overwrites an earlier one; a --profile without a value leaves the
        // earlier name in place.
        if (option == QLatin1String("--profile") && value) name = value->trimmed();
    }
    return name;
}

QString unknown_profile_message(const QString& name, SettingsStore& settings) {
    const QStringList names = settings.sorted_profile_names();
    QString text = QStringLiteral("Tallennettua työnkulkua “%1” ei löydy asetustiedostosta %2.")
                       .arg(name, settings.path());
    text += names.isEmpty() ? QStringLiteral("\nTallennettuja työnkulkuja ei ole.")
                            : QStringLiteral("\nTallennetut työnkulut: %1").arg(names.join(QStringLiteral(", ")));
    return text;
}

}  // namespace

// scan_options gets an empty source and destination here; the folders come from the positional
// arguments instead.
CommandLine command_line_from(const OptionValues& v, const DeviceAliases& aliases) {
    CommandLine c;
    c.scan = scan_options(v, QString(), QString(), aliases);
    c.mode = v.mode;
    c.duplicate_policy = v.duplicate_policy;
    c.rename_policy = v.rename_policy;
    c.verify_policy = v.verify_policy;
    c.only_new = v.only_new;
    c.excluded_folders_text = v.excluded_folders;
    c.update_url = v.update_url;
    return c;
}

OptionValues option_values_of(const CommandLine& c) {
    const auto& types = c.scan.filter.media_types;
    OptionValues v;
    // value() gives an empty string when fewer positional arguments were given.
    v.source = c.positional.value(0);
    v.destination = c.positional.value(1);
    v.mode = c.mode;
    v.include_subfolders = c.scan.include_subfolders;
    v.fallback_policy = c.scan.fallback_policy;
    v.duplicate_policy = c.duplicate_policy;
    v.only_new = c.only_new;
    v.structure_policy = c.scan.structure_policy;
    v.month_format = c.scan.month_format;
    v.device_grouping = c.scan.device_grouping;
    v.separate_media = c.scan.separate_media;
    v.default_device = c.scan.default_device;
    v.rename_policy = c.rename_policy;
    v.verify_policy = c.verify_policy;
    // The media-type set maps back onto the four include flags; only these four types are carried
    // over.
    v.include_images = types.contains(MEDIA_IMAGE);
    v.include_raw = types.contains(MEDIA_RAW);
    v.include_videos = types.contains(MEDIA_VIDEO);
    v.include_sidecars = types.contains(MEDIA_SIDECAR);
    v.excluded_folders = c.excluded_folders_text;
    v.update_url = c.update_url;
    return v;
}

std::optional<CommandLine> parse_command_line(const QStringList& args, QString& error,
                                              SettingsStore& settings) {
    OptionValues base;
    // A name that trims to empty, as with --profile=" ", is reported as unknown without asking the
    // settings.
    if (const std::optional<QString> name = profile_name(args)) {
        std::optional<nlohmann::ordered_json> payload;
        if (!name->isEmpty()) payload = settings.profile(*name);
        if (!payload) {
            error = unknown_profile_message(*name, settings);
            return std::nullopt;
        }
        base = *options_from_payload(*payload);
    }
    // The window and the command line plan the same folders: both use the
    // aliases of the settings file, and --alias adds to them.
    CommandLine c = command_line_from(base, settings.device_aliases());
    bool only_positional = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // Anything not starting with "--" is positional, including a single-dash word such as
        // "-x".
        if (only_positional || !args[i].startsWith(QLatin1String("--"))) {
            c.positional << args[i];
            continue;
        }
        if (args[i] == QLatin1String("--")) {
            only_positional = true;  // lets a folder name begin with a dash
            continue;
        }
        QString name;
        std::optional<QString> value;
        split_option(args, i, name, value);
        // A switch given as "name=value" is not taken as a switch and falls through to valued(),
        // so "--yes=1" is rejected as unknown.
        if (auto flag = flags().find(name); flag != flags().end() && !value) {
            flag->second(c);
            continue;
        }
        auto option = valued().find(name);
        if (option == valued().end()) {
            error = QStringLiteral("Tuntematon valinta: %1").arg(name);
            return std::nullopt;
        }
        // Reached when a value-taking option is last on the line, as with a trailing "--json".
        if (!value) {
            error = QStringLiteral("Valinta %1 tarvitsee arvon.").arg(name);
            return std::nullopt;
        }
        // A validator may write the error itself, as add_alias does; otherwise a generic message
        // is built. "--mode jump" gives the value "jump" followed by the allowed keys of
        // MODE_LABELS().
        if (!option->second.first(c, *value, error)) {
            if (error.isEmpty())
                error = option->second.second.isEmpty()
                            ? QStringLiteral("Valinnan %1 arvo ei kelpaa: %2").arg(name, *value)
                            : QStringLiteral("Valinnan %1 arvo ei kelpaa: %2. Sallitut arvot: %3")
                                  .arg(name, *value, option->second.second.join(QStringLiteral(", ")));
            return std::nullopt;
        }
    }
    return c;
}

// The qualified call reaches the namespace-level settings_payload that takes OptionValues, not
// this function of the same name.
nlohmann::ordered_json settings_payload(const CommandLine& c) {
    return arkistomo::settings_payload(option_values_of(c));
}

// Hand-written help text: the option names and keys it lists are not taken from flags() or
// valued().
QString options_help() {
    return QStringLiteral(
        "Esikatselun valinnat:\n"
        "  --subfolders | --no-subfolders      etsi myös alikansioista (oletus) tai vain lähdekansiosta\n"
        "  --fallback-policy uncertain|file_date|skip\n"
        "                                      kun kuvausajankohta puuttuu (oletus uncertain)\n"
        "  --structure-policy year_month|year_month_day\n"
        "  --month-format number|number_name|name\n"
        "  --device-grouping none|date_device|device_date\n"
        "  --separate-media                    erota kuvat ja videot omiin kansioihin\n"
        "  --default-device NIMI               lähdekansion oletuslaite\n"
        "  --rename-policy original|date|date_device\n"
        "  --include-images | --no-include-images   (samoin --include-raw, --include-videos, --include-sidecars)\n"
        "  --excluded-folders \"cache; Temp\"     ohitettavat kansiot (oletus: .thumbnails; cache; Lightroom; ...)\n"
        "  --alias \"RAAKANIMI=Näytettävä nimi\"  oma laitenimi (voi toistaa; asetustiedoston\n"
        "                                      laitenimet ovat aina käytössä)\n"
        "  --profile NIMI                      tallennetun työnkulun valinnat; muut valinnat\n"
        "                                      korvaavat ne\n"
        "\n"
        "Järjestelyn valinnat (sort):\n"
        "  --mode copy|move                    kopioi (oletus) tai siirrä alkuperäiset\n"
        "  --duplicate-policy rename|size|sha256\n"
        "                                      samannimiset kohteessa (oletus sha256)\n"
        "  --only-new                          ohita tiedosto, jonka identtinen kopio on jo kohteessa\n"
        "  --verify-policy size_mtime|sha256   kopioinnin varmennus (oletus size_mtime)\n"
        "  --timing                            tulosta esikatselun ja ajon kesto\n"
        "\n"
        "  --yes                               vastaa kysymyksiin kyllä\n"
        "  --                                  loput ovat kansioita (myös viivalla alkavat)\n");
}

}  // namespace arkistomo::cli
