/*
 * Tests write_move_manifest_to by rebuilding, for each case, the whole document the manifest
 * should equal and comparing its json_text bytes with the file. The cases are no entries, one
 * entry whose path needs escaping, and two entries with created folders. The test also checks that
 * no temporary file is left beside the manifest.
 */
#include "transfer/move_manifest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "storage/atomic_json.h"
#include "support/fixtures.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {
namespace {

using Json = nlohmann::ordered_json;

// The manifest is written entry by entry; its bytes must still be those of
// the whole document as every JSON state file is written, so that undo and
// older versions read it as before.
TEST(MoveManifest, IsWrittenAsTheWholeDocumentWouldBe) {
    // The quotes and non-ASCII letters in the source path exercise JSON escaping and UTF-8 output.
    const ManifestEntry quoted{QString::fromUtf8("/lähde/Äiti \"ja\" isä/IMG_0001.JPG"),
                               QString::fromUtf8("/kohde/2024/06/IMG_0001.JPG"), 1234, QStringLiteral("ab12")};
    // A zero size and an empty hash must still be written as keys, not left out.
    const ManifestEntry plain{QStringLiteral("/a/b.jpg"), QStringLiteral("/k/b.jpg"), 0, QString()};
    struct Case {
        std::vector<ManifestEntry> entries;
        QStringList created_folders;
    };
    const Case cases[] = {
        {{}, {}},
        {{quoted}, {}},
        {{quoted, plain}, {QStringLiteral("/kohde/2024"), QString::fromUtf8("/kohde/2024/06 \"x\"")}},
    };
    test::TempFolder tmp;
    int n = 0;
    for (const Case& c : cases) {
        const QString path = tmp.file(QStringLiteral("raportit/siirto_%1.json").arg(++n));
        write_move_manifest_to(path, c.entries, c.created_folders);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n;
        const std::string bytes = file.readAll().toStdString();
        const Json written = Json::parse(bytes);
        Json whole;
        // ordered_json keeps insertion order, so the expected bytes hold only if keys are added in
        // the order the writer uses: version, created_at, entries, then created_folders.
        whole["version"] = APP_VERSION.toStdString();
        whole["created_at"] = written["created_at"];  // the clock's, whatever it was
        whole["entries"] = Json::array();
        for (const ManifestEntry& e : c.entries)
            whole["entries"].push_back({{"source", QDir::toNativeSeparators(e.source).toStdString()},
                                        {"target", QDir::toNativeSeparators(e.target).toStdString()},
                                        {"undone", false},
                                        {"target_size", e.target_size},
                                        {"target_sha256", e.target_sha256.toStdString()}});
        // The created_folders key appears only when there are folders; the first two cases expect
        // it absent.
        if (!c.created_folders.isEmpty()) {
            whole["created_folders"] = Json::array();
            for (const QString& folder : c.created_folders)
                whole["created_folders"].push_back(QDir::toNativeSeparators(folder).toStdString());
        }
        EXPECT_EQ(bytes, json_text(whole)) << n;
        // The write must leave no ".tmp" companion behind once it completes.
        EXPECT_FALSE(QFile::exists(path + ".tmp")) << n;
    }
}

}  // namespace
}  // namespace arkistomo
