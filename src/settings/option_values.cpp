/*
 * Turns the option values into the two forms a preview needs. The first is the signature, sixteen
 * texts that tell which options a preview was computed for. The second is the ScanOptions the scan
 * worker takes. The signature trims the free-text fields and writes flags as "True" or "False", so
 * two signatures compare their options as text.
 */
#include "settings/option_values.h"

#include <map>
#include <nlohmann/json.hpp>

#include "catalogue/media_discovery.h"

namespace arkistomo {

namespace {

QString flag_text(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

QString device_aliases_signature_text(const DeviceAliases& aliases) {
    // A std::map orders the UTF-8 keys by code point, which is a stable order.
    std::map<std::string, std::string> sorted;
    for (const auto& [key, name] : aliases.entries())
        sorted[key.toStdString()] = name.toStdString();
    // Dumping the sorted map gives one JSON object whose text is the same for equal alias sets,
    // whatever order they are stored in, for example {"a":"X","b":"Y"}.
    return QString::fromStdString(nlohmann::json(sorted).dump());
}

PreviewSignature preview_signature(const OptionValues& v, const DeviceAliases& aliases) {
    return {v.source.trimmed(),
            v.destination.trimmed(),
            flag_text(v.include_subfolders),
            v.fallback_policy,
            v.structure_policy,
            v.month_format,
            v.device_grouping,
            flag_text(v.separate_media),
            v.default_device.trimmed(),
            v.rename_policy,
            device_aliases_signature_text(aliases),
            flag_text(v.include_images),
            flag_text(v.include_raw),
            flag_text(v.include_videos),
            flag_text(v.include_sidecars),
            v.excluded_folders};
}

ScanOptions scan_options(const OptionValues& v, const QString& source, const QString& destination,
                         const DeviceAliases& aliases) {
    ScanOptions options;
    // The source and destination come from the caller rather than from v. The default device is
    // trimmed, as it is in the signature.
    options.source = source;
    options.destination = destination;
    options.include_subfolders = v.include_subfolders;
    options.fallback_policy = v.fallback_policy;
    options.structure_policy = v.structure_policy;
    options.month_format = v.month_format;
    options.device_grouping = v.device_grouping;
    options.separate_media = v.separate_media;
    options.default_device = v.default_device.trimmed();
    options.device_aliases = aliases;
    // The four include flags become one media-type selection, and the excluded-folders text is
    // parsed into folders.
    options.filter.media_types =
        selected_media_types(v.include_images, v.include_raw, v.include_videos, v.include_sidecars);
    options.filter.excluded_folders = parse_excluded_folders(v.excluded_folders);
    return options;
}

}  // namespace arkistomo
