#include "vocabulary/vocabulary.h"

namespace arkistomo {

QString media_folder_label(const QString& media_type) {
    if (media_type == MEDIA_VIDEO) return QStringLiteral("Videot");
    if (media_type == MEDIA_IMAGE || media_type == MEDIA_RAW || media_type == MEDIA_SIDECAR)
        return QStringLiteral("Kuvat");
    return media_type;  // a type without a folder of its own keeps its name
}

}  // namespace arkistomo
