/*
 * Wraps the HEIC reader module in plain functions. The module is loaded once, at the first call
 * that needs it, and its four exported functions are stored as pointers in a HeifModule. When
 * loading fails, the HeifModule holds only the problem text and null pointers. Every caller checks
 * the pointer it needs, so an unloaded module gives false, nothing, or a Finnish text that
 * explains why HEIC photos get no date, device or thumbnail.
 */
#include "catalogue/heif_image.h"

#include <QFileInfo>

#include "catalogue/block_file.h"
#include "catalogue/reader_module.h"

namespace arkistomo {
namespace {

// The module beside the program, loaded by the first call from any thread.
const HeifModule& heif_module() {
    // A function-local static is initialised once, even under concurrent first calls. A failed
    // load stays failed for the rest of the process.
    static const HeifModule module = load_heif_module(reader_module_folder());
    return module;
}

}  // namespace

QString heif_module_file_name() { return QStringLiteral(ARKISTOMO_HEIF_MODULE_FILE); }

HeifModule load_heif_module(const QString& folder) {
    const ReaderModuleLoad load =
        load_reader_module(folder, heif_module_file_name(),
                           {HEIF_MODULE_VERSION_SYMBOL, HEIF_MODULE_CAN_DECODE_SYMBOL,
                            HEIF_MODULE_READ_HEADER_SYMBOL, HEIF_MODULE_DECODE_SYMBOL},
                           QStringLiteral("HEIC-kuvien lukija"));
    HeifModule module;
    module.problem = load.problem;
    // With no functions loaded, every pointer stays null and only the problem is set.
    if (load.functions.empty()) return module;
    // Indices follow the order of the symbol list above: version, can_decode, read_header, decode.
    module.version = reinterpret_cast<HeifModuleVersion>(load.functions[0]);
    module.can_decode = reinterpret_cast<HeifModuleCanDecode>(load.functions[1]);
    module.read_header = reinterpret_cast<HeifModuleReadHeader>(load.functions[2]);
    module.decode = reinterpret_cast<HeifModuleDecode>(load.functions[3]);
    return module;
}

QString heif_module_version_text(const HeifModule& module) {
    // A null version pointer means the module did not load, and the text quotes the load problem.
    if (!module.version)
        return QStringLiteral("ei käytössä: HEIC-kuvien lukijaa ei voitu ladata (%1), joten HEIC- ja "
                              "HEIF-kuvien päivämääriä, laitteita ja pikkukuvia ei lueta")
            .arg(module.problem);
    const QString version = QString::fromLatin1(module.version());
    // The module loaded but its libheif reports no HEVC decoder.
    if (!module.can_decode())
        return QStringLiteral("%1 ilman HEVC-purkajaa, joten HEIC- ja HEIF-kuvien päivämääriä, "
                              "laitteita ja pikkukuvia ei lueta")
            .arg(version);
    return version;
}

bool is_heif_path(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif");
}

bool heif_reader_can_decode() {
    const HeifModule& module = heif_module();
    // Checks the pointer before the call, so an unloaded module answers false.
    return module.can_decode && module.can_decode();
}

QString heif_reader_version() { return heif_module_version_text(heif_module()); }

// Read through a block file: only a regular file opens (a FIFO in a
// photo's place fails instead of blocking), whatever characters its name
// has.
bool decode_heif_pixels(const QString& path, PixelSink sink, void* receiver) {
    const HeifModule& module = heif_module();
    if (!module.decode) return false;
    BlockFile file(path);
    // Decoding starts only after the file opened for reading. Either failure returns false, and
    // the sink is not called.
    return file.open_for_reading() && module.decode(&file, sink, receiver);
}

std::optional<HeifHeader> read_heif_header(QIODevice& file, qint64 max_exif_bytes) {
    const HeifModule& module = heif_module();
    HeifHeader header;
    // A missing read_header and a file the module turns away both give nothing.
    if (!module.read_header || !module.read_header(&file, max_exif_bytes, &header)) return std::nullopt;
    return header;
}

}  // namespace arkistomo
