/*
 * Turns an OptionValues into its JSON payload and back. Writing stores every field unchanged apart
 * from trimming; reading checks each policy against its label map and each flag through
 * json_truthy, taking any rejected or missing value from a default-constructed OptionValues, so
 * the struct's initializers are the one place defaults are set.
 */
#include "settings/settings_payload.h"

#include "storage/json_values.h"
#include "vocabulary/policies.h"

namespace arkistomo {

namespace {

using json = nlohmann::ordered_json;

std::string text(const QString& value) { return value.toStdString(); }

// Only a missing key gives the fallback; any present value, null included, is decided by
// json_truthy.
bool flag_member(const json& payload, const char* key, bool fallback) {
    const auto it = payload.find(key);
    return it == payload.end() ? fallback : json_truthy(*it);
}

QString policy_member(const json& payload, const char* key, const LabelMap& labels,
                      const QString& fallback) {
    const QString stored = json_member_text(payload, key);
    // An unknown or missing key gives the fallback, so a key from another option's list is never
    // taken as this option's value.
    return is_policy_key(labels, stored) ? stored : fallback;
}

}  // namespace

json settings_payload(const OptionValues& v) {
    json payload = json::object();
    payload["source"] = text(v.source.trimmed());
    payload["destination"] = text(v.destination.trimmed());
    // Stored as is; options_from_payload turns every value other than MODE_MOVE into MODE_COPY.
    payload["mode"] = text(v.mode);
    payload["subfolders"] = v.include_subfolders;
    payload["fallback_policy"] = text(v.fallback_policy);
    payload["duplicate_policy"] = text(v.duplicate_policy);
    payload["only_new"] = v.only_new;
    payload["structure_policy"] = text(v.structure_policy);
    payload["month_format"] = text(v.month_format);
    payload["device_grouping"] = text(v.device_grouping);
    payload["separate_media"] = v.separate_media;
    payload["default_device"] = text(v.default_device.trimmed());
    payload["rename_policy"] = text(v.rename_policy);
    payload["verify_policy"] = text(v.verify_policy);
    payload["include_images"] = v.include_images;
    payload["include_raw"] = v.include_raw;
    payload["include_videos"] = v.include_videos;
    payload["include_sidecars"] = v.include_sidecars;
    payload["excluded_folders"] = text(v.excluded_folders);
    payload["update_url"] = text(v.update_url.trimmed());
    return payload;
}

std::optional<OptionValues> options_from_payload(const json& payload) {
    if (!payload.is_object()) return std::nullopt;
    const OptionValues defaults;
    OptionValues v;
    v.source = json_member_text(payload, "source");
    v.destination = json_member_text(payload, "destination");
    // Only an exact MODE_MOVE selects moving; a missing, misspelt or differently cased mode gives
    // copy.
    v.mode = json_member_text(payload, "mode") == MODE_MOVE ? MODE_MOVE : MODE_COPY;
    v.include_subfolders = flag_member(payload, "subfolders", defaults.include_subfolders);
    v.fallback_policy =
        policy_member(payload, "fallback_policy", FALLBACK_LABELS(), defaults.fallback_policy);
    v.duplicate_policy =
        policy_member(payload, "duplicate_policy", DUPLICATE_LABELS(), defaults.duplicate_policy);
    v.only_new = flag_member(payload, "only_new", defaults.only_new);
    v.structure_policy =
        policy_member(payload, "structure_policy", STRUCTURE_LABELS(), defaults.structure_policy);
    v.month_format =
        policy_member(payload, "month_format", MONTH_FORMAT_LABELS(), defaults.month_format);
    v.device_grouping =
        policy_member(payload, "device_grouping", DEVICE_GROUP_LABELS(), defaults.device_grouping);
    v.separate_media = flag_member(payload, "separate_media", defaults.separate_media);
    v.default_device = json_member_text(payload, "default_device");
    v.rename_policy =
        policy_member(payload, "rename_policy", RENAME_LABELS(), defaults.rename_policy);
    v.verify_policy =
        policy_member(payload, "verify_policy", VERIFY_LABELS(), defaults.verify_policy);
    v.include_images = flag_member(payload, "include_images", defaults.include_images);
    v.include_raw = flag_member(payload, "include_raw", defaults.include_raw);
    v.include_videos = flag_member(payload, "include_videos", defaults.include_videos);
    v.include_sidecars = flag_member(payload, "include_sidecars", defaults.include_sidecars);
    // These two pass their defaults, so only a missing member gives the default list or address; a
    // stored "" is kept, meaning no folder skipped or no update check.
    v.excluded_folders = json_member_text(payload, "excluded_folders", defaults.excluded_folders);
    v.update_url = json_member_text(payload, "update_url", defaults.update_url);
    return v;
}

}  // namespace arkistomo
