#pragma once
// The option values of the main window taken at one moment, with the
// combo boxes already turned from labels into policy keys, and what is
// derived from them: the preview signature and the scan's inputs.

#include <QString>

#include "catalogue/device_names.h"
#include "preview/scan_events.h"
#include "preview/scan_worker.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

struct OptionValues {
    QString source;       ///< as typed
    QString destination;  ///< as typed
    QString mode = QStringLiteral("copy");
    bool include_subfolders = true;
    QString fallback_policy = QStringLiteral("uncertain");
    QString duplicate_policy = QStringLiteral("sha256");
    bool only_new = false;
    QString structure_policy = QStringLiteral("year_month");
    QString month_format = QStringLiteral("number");
    QString device_grouping = QStringLiteral("none");
    bool separate_media = false;
    QString default_device;  ///< as typed
    QString rename_policy = QStringLiteral("original");
    QString verify_policy = QStringLiteral("size_mtime");
    bool include_images = true;
    bool include_raw = true;
    bool include_videos = true;
    bool include_sidecars = true;
    QString excluded_folders = DEFAULT_EXCLUDED_FOLDERS;  ///< as typed; "" skips no folder
    /// Where the update check looks; "" switches the check off.
    QString update_url = DEFAULT_UPDATE_URL;
};

/// The alias map as one text, keys in sorted order: equal maps give equal
/// texts whatever order their entries were added in.
QString device_aliases_signature_text(const DeviceAliases& aliases);

/// The 16 texts a preview is computed for. Mode, same-name policy, only-new
/// and verification are left out: they matter only when files move.
PreviewSignature preview_signature(const OptionValues& values, const DeviceAliases& aliases);

/// The scan's inputs for the validated folder pair.
ScanOptions scan_options(const OptionValues& values, const QString& source,
                         const QString& destination, const DeviceAliases& aliases);

}  // namespace arkistomo
