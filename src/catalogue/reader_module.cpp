#include "catalogue/reader_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <memory>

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
    // Never unloaded: the functions are called until the process ends.
    library.release();
    return module;
}

}  // namespace arkistomo
