/*
 * Works out why a scan found nothing by walking the source folder again with QDirIterator, asking
 * at most two questions in a fixed order, and turns the answer into the Finnish sentence the
 * window shows.
 */
#include "catalogue/nothing_found.h"

#include <QDirIterator>

#include "catalogue/media_discovery.h"

namespace arkistomo {

namespace {

// Enough to find the answer in any ordinary folder; a walk this long over
// files that are all the wrong kind gives the general answer instead of
// holding up the window.
constexpr int MAX_ENTRIES = 20000;

// Walks only the source's immediate subfolders, each one recursively. The seen counter is shared
// across all of them, so at most MAX_ENTRIES files are examined in total, and past that the answer
// is false.
bool has_media_in_subfolders(const QString& source) {
    int seen = 0;
    QDirIterator it(source, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        QDirIterator below(it.next(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (below.hasNext() && seen++ < MAX_ENTRIES)
            if (is_media_file(below.next())) return true;
    }
    return false;
}

bool has_any_file(const QString& source, bool subfolders) {
    QDirIterator it(source, QDir::Files | QDir::Hidden,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    return it.hasNext();
}

}  // namespace

NothingFound why_nothing_found(const QString& source, bool subfolders) {
    // Asked first, and only when subfolders were off, so that media waiting in a subfolder wins
    // over the vaguer only_other.
    if (!subfolders && has_media_in_subfolders(source)) return NothingFound::subfolders_off;
    if (has_any_file(source, subfolders)) return NothingFound::only_other;
    return NothingFound::no_files;
}

QString nothing_found_text(NothingFound reason) {
    switch (reason) {
        case NothingFound::subfolders_off:
            return QStringLiteral(
                "Kuvia tai videoita on vain alikansioissa – valitse lisäasetuksista “Etsi myös "
                "alikansioista”.");
        case NothingFound::only_other:
            return QStringLiteral(
                "Lähdekansiossa on tiedostoja, mutta ei yhtään valituista kuva- tai "
                "videotyypeistä.");
        case NothingFound::no_files:
            // Falls through to the final return, which is also what any value outside the enum
            // gives.
            break;
    }
    return QStringLiteral("Lähdekansiossa ei ole yhtään tiedostoa.");
}

}  // namespace arkistomo
