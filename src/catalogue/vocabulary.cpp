/*
 * Names a media type's folder: videos get one label, every other type gets images.
 */
#include "catalogue/vocabulary.h"

namespace arkistomo {

QString media_folder_label(const QString& media_type) {
    if (media_type == MEDIA_VIDEO) return QStringLiteral("Videot");
    return QStringLiteral("Kuvat");
}

}  // namespace arkistomo
