#include "catalogue/reader_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <memory>
#include <mutex>
#include <vector>

namespace arkistomo {
namespace {

// The loader's own words name the module by its full path; the file name
// is what tells.
QString without_folder(QString text, const QString& folder) {
    for (const QString& form : {folder, QDir::toNativeSeparators(folder)})
        text.replace(form + QLatin1Char('/'), QString()).replace(form + QLatin1Char('\\'), QString());
    return text;
}

ReaderModuleLoad failed(const QString& problem) { return {{}, problem}; }

// A loaded module is never unloaded: its functions are called until the
// process ends. Its library object stays reachable (and is never
// destroyed, which at exit would race with threads still reading), so that
// a leak checker does not count it.
void keep_loaded(std::unique_ptr<QLibrary> library) {
    static std::mutex mutex;
    static auto* const loaded = new std::vector<QLibrary*>;
    const std::lock_guard lock(mutex);
    loaded->push_back(library.release());
}

}  // namespace

QString reader_module_folder() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

ReaderModuleLoad load_reader_module(const QString& folder, const QString& file_name,
                                    std::initializer_list<const char*> symbols,
                                    const QString& reader) {
    if (folder.isEmpty()) return failed(QStringLiteral("ohjelman kansio ei ole tiedossa"));
    const QString path = QDir(folder).filePath(file_name);
    if (!QFileInfo::exists(path))
        return failed(QStringLiteral("%1 puuttuu ohjelman kansiosta").arg(file_name));
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) return failed(without_folder(library->errorString(), folder));
    ReaderModuleLoad module;
    for (const char* symbol : symbols) {
        const QFunctionPointer function = library->resolve(symbol);
        // A module of another version of the program: its functions may
        // take other arguments, so none of them is called.
        if (!function)
            return failed(QStringLiteral("%1 ei ole tämän ohjelmaversion %2").arg(file_name, reader));
        module.functions.push_back(function);
    }
    keep_loaded(std::move(library));
    return module;
}

}  // namespace arkistomo
