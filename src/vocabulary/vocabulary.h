#pragma once
// The shared vocabulary: media type names, date-source, issue and
// device-source texts, precision values, special device names and the
// application-wide constants.
//
// Records are tested by exact equality on these texts (does a record carry
// the missing-date issue?), so they are used verbatim, never rebuilt.

#include <QString>
#include <array>

namespace arkistomo {

// Media type names.
inline const QString MEDIA_IMAGE = QStringLiteral("Kuva");
inline const QString MEDIA_RAW = QStringLiteral("RAW");
inline const QString MEDIA_SIDECAR = QStringLiteral("Oheistiedosto");
inline const QString MEDIA_VIDEO = QStringLiteral("Video");

/// Folder used for a media type when images and videos are kept apart;
/// a type without an entry gives its own name.
QString media_folder_label(const QString& media_type);

// Date-source texts.
inline const QString DATE_SOURCE_EXIF = QStringLiteral("EXIF-kuvauspäivä");
inline const QString DATE_SOURCE_VIDEO = QStringLiteral("Videon metatietopäivä");
inline const QString DATE_SOURCE_FILE = QStringLiteral("Tiedoston muokkauspäivä");
inline const QString DATE_SOURCE_MISSING = QStringLiteral("Kuvausajankohta puuttuu");
inline const QString DATE_SOURCE_FILENAME = QStringLiteral("Päivämäärä tiedostonimestä");
inline const QString DATE_SOURCE_MANUAL = QStringLiteral("Käyttäjän asettama päivämäärä");
inline const QString DATE_SOURCE_PAIRED =
    QStringLiteral("Paritettu RAW/JPG/XMP-tiedoston metatiedoista");
/// The capture time of a photo-cloud export's JSON file beside the media file.
inline const QString DATE_SOURCE_CLOUD_SIDECAR =
    QStringLiteral("Pilvipalvelun vientitiedoston kuvausaika");
/// A live photo's video dated by its photo.
inline const QString DATE_SOURCE_LIVE_PHOTO = QStringLiteral("Paritettu live-kuvan valokuvasta");

// Issue texts.
inline const QString ISSUE_MISSING_DATE = QStringLiteral("Kuvausajankohta puuttuu");
inline const QString ISSUE_SUSPICIOUS_DATE = QStringLiteral("Epärealistinen päivämäärä");
inline const QString ISSUE_SMALL_IMAGE = QStringLiteral("Erittäin pieni kuva");
inline const QString ISSUE_UNREADABLE_IMAGE = QStringLiteral("Kuva ei avaudu");
inline const QString ISSUE_VIDEO_METADATA = QStringLiteral("Videon metatietoa ei löytynyt");
/// Every video of a scan gets it when the program's video reader could not
/// be loaded: then no video's tags were read, which is not the same as a
/// video that has none.
inline const QString ISSUE_VIDEO_READER_MISSING =
    QStringLiteral("Videoiden lukija puuttuu: videon metatietopäivää ei voitu lukea");
inline const QString ISSUE_DUPLICATE_NAME = QStringLiteral("Sama tiedostonimi lähteessä");
inline const QString ISSUE_UNKNOWN_DEVICE = QStringLiteral("Laite tuntematon");
inline const QString ISSUE_RAW_WITHOUT_PARTNER = QStringLiteral("RAW-kuva ilman JPG/HEIC-paria");
inline const QString ISSUE_SIDECAR_ORPHAN = QStringLiteral("XMP-oheistiedosto ilman kuvaa");
inline const QString ISSUE_PAIR_METADATA =
    QStringLiteral("Päiväys tai laite peritty RAW/JPG/XMP-parilta");
inline const QString ISSUE_LIVE_PHOTO_DATE =
    QStringLiteral("Päiväys peritty live-kuvan valokuvalta");
/// A name whose bytes are not UTF-8 (Linux): the file is listed but never
/// opened, since any text of its name would name another file or none.
inline const QString ISSUE_UNUSABLE_NAME =
    QStringLiteral("Tiedoston tai kansion nimi ei ole UTF-8-muotoinen: tiedostoa ei käsitellä");
// An image whose header reads but whose data ends before its format says
// it does (a cut copy, a failing card). The file is still transferred: it
// is the best copy the user has.
inline const QString ISSUE_DAMAGED_IMAGE = QStringLiteral("Kuvatiedosto on vaurioitunut tai katkennut");

// Device-source texts.
inline const QString DEVICE_SOURCE_METADATA = QStringLiteral("Metatieto");
inline const QString DEVICE_SOURCE_ALIAS = QStringLiteral("Käyttäjän nimi");
inline const QString DEVICE_SOURCE_FILENAME = QStringLiteral("Tiedostonimi");
inline const QString DEVICE_SOURCE_DEFAULT = QStringLiteral("Lähdekansion oletus");
inline const QString DEVICE_SOURCE_UNKNOWN = QStringLiteral("Tuntematon");
inline const QString DEVICE_SOURCE_PAIRED = QStringLiteral("Paritettu kuvan metatieto");
inline const QString DEVICE_SOURCE_MANUAL = QStringLiteral("Käyttäjän asettama laite");

// Special device names.
inline const QString UNKNOWN_DEVICE = QStringLiteral("Tuntematon laite");
inline const QString SCREENSHOT_DEVICE = QStringLiteral("Kuvakaappaukset");
inline const QString WHATSAPP_DEVICE = QStringLiteral("WhatsApp");

// Date precision values.
inline const QString PRECISION_DAY = QStringLiteral("day");
inline const QString PRECISION_MONTH = QStringLiteral("month");
inline const QString PRECISION_YEAR = QStringLiteral("year");
inline const QString PRECISION_UNKNOWN = QStringLiteral("unknown");

// Application-wide constants.
inline const QString APP_TITLE = QStringLiteral("Arkistomo 2.0.1");
inline const QString APP_VERSION = QStringLiteral("2.0.1");
inline const QString REPORTS_FOLDER = QStringLiteral("Arkistomo_raportit");
inline constexpr int THUMBNAIL_SIZE = 280;  // bounding box, both sides
inline const QString HELP_FILE_NAME = QStringLiteral("OHJE_Arkistomo.txt");
inline const QString SETTINGS_FOLDER_NAME = QStringLiteral("Arkistomo");
inline const QString SETTINGS_FILE_NAME = QStringLiteral("asetukset.json");
inline const QString RUN_STATE_FILE_NAME = QStringLiteral("kesken_oleva_ajo.json");
inline const QString HISTORY_FILE_NAME = QStringLiteral("ajohistoria.json");
inline constexpr int SIMILAR_IMAGE_LIMIT = 8000;
inline constexpr int SIMILAR_IMAGE_MAX_DISTANCE = 8;
inline const QString DEFAULT_EXCLUDED_FOLDERS = QStringLiteral(
    ".thumbnails; cache; Lightroom; WhatsApp Animated Gifs; Telegram Documents; Temp; Recycle Bin");
/// Where the update check reads the newest version's facts.
inline const QString DEFAULT_UPDATE_URL =
    QStringLiteral("https://paivitys.arkistomo.fi/arkistomo/paivitys.json");
/// DateTimeOriginal, DateTimeDigitized, DateTime, in order of preference.
inline constexpr std::array<int, 3> EXIF_DATE_TAGS = {36867, 36868, 306};

}  // namespace arkistomo
