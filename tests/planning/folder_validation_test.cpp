/*
 * Checks validate_folders against scripted prompts, and also the destination helpers it relies on:
 * cloud-path detection, path length, free space and home expansion. Each call is judged by its
 * return value and by the exact list of prompts it produced. The warned set lasts across calls
 * within one test, so a pair accepted once is not asked about again.
 */
#include "planning/folder_validation.h"
#include "platform/destination_checks.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace arkistomo {
namespace {

// Records every prompt with its kind as a prefix and answers every question with the answer field,
// so a test can script both yes and no.
struct ScriptedPrompts : ValidationPrompts {
    QStringList shown;  // "warning: …", "error: …", "ask: …"
    bool answer = true;
    void warning(const QString& t) override { shown << "warning: " + t; }
    void error(const QString& t) override { shown << "error: " + t; }
    bool ask(const QString& t) override {
        shown << "ask: " + t;
        return answer;
    }
};

class FolderValidation : public ::testing::Test {
protected:
    test::TempFolder tmp;
    std::set<QString> warned;
    ScriptedPrompts prompts;
    QString dir(const QString& name) {
        QString path = tmp.file(name);
        QDir().mkpath(path);
        return path;
    }
};

TEST_F(FolderValidation, StopsWithOneMessageOnEachFault) {
    const QString src = dir("Kuvat");
    struct Case { QString source, destination, message; };
    // One fault per case: a source of only spaces gets a warning, and a missing source gets an
    // error. A destination that is the source plus a trailing /. counts as the same folder, and a
    // destination below the source is refused.
    const Case cases[] = {
        {"  ", src, "warning: Valitse sekä lähde- että kohdekansio."},
        {tmp.file("puuttuu"), src, "error: Lähdekansiota ei löydy."},
        {src, src + "/.", "error: Lähde- ja kohdekansio eivät voi olla samat."},
        {src, src + "/Järjestetyt",
         "error: Kohdekansio on lähdekansion sisällä. Tämä voisi aiheuttaa saman aineiston "
         "käsittelyn uudelleen.\n\nValitse kohdekansioksi lähdekansion ulkopuolinen kansio."},
    };
    for (const auto& c : cases) {
        prompts.shown.clear();
        EXPECT_FALSE(validate_folders(c.source, c.destination, warned, prompts)) << c.message.toStdString();
        EXPECT_EQ(prompts.shown, QStringList{c.message});
    }
}

// Kuvat2 begins with the text Kuvat but is a sibling folder, so the inside check must compare
// whole path components rather than text.
TEST_F(FolderValidation, SiblingWithCommonPrefixIsNotInside) {
    const QString src = dir("Kuvat");
    const QString dst = tmp.file("Kuvat2");
    auto pair = validate_folders(src, dst, warned, prompts);
    ASSERT_TRUE(pair);
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(pair->destination, dst);
    EXPECT_FALSE(QFileInfo::exists(dst)) << "the write test must not create the destination";
}

TEST_F(FolderValidation, SourceInsideDestinationIsAskedOncePerPair) {
    const QString dst = dir("Arkisto");
    const QString src = dir("Arkisto/Uudet");
    prompts.answer = false;
    // Answering no rejects the pair and does not record it, so the next call asks again. That yes
    // records the pair in warned, so the third call returns true without asking, which leaves two
    // prompts in all.
    EXPECT_FALSE(validate_folders(src, dst, warned, prompts));
    prompts.answer = true;
    EXPECT_TRUE(validate_folders(src, dst, warned, prompts));
    EXPECT_TRUE(validate_folders(src, dst, warned, prompts));
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_TRUE(prompts.shown[0].startsWith("ask: Lähdekansio sijaitsee kohdekansion sisällä."));
}

TEST_F(FolderValidation, CloudDestinationAsksWithContinueQuestion) {
    const QString src = dir("Kuvat");
    const QString dst = tmp.file("OneDrive/Kuvat");
    // OneDrive is a whole path component here, so the question is asked, and the default answer of
    // yes lets the pair through.
    EXPECT_TRUE(validate_folders(src, dst, warned, prompts));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0],
              "ask: Kohde näyttää synkronointikansiolta (esim. OneDrive/Dropbox). Synkronointi voi "
              "hidastaa suurta ajoa tai viedä pilvitilaa.\n\nJatketaanko?");
}

TEST_F(FolderValidation, DestinationBelowAFileCannotBeWritten) {
    const QString src = dir("Kuvat");
    test::write_file(tmp.file("tiedosto"), "x");
    // A regular file in the path means the destination can never be created. The error must carry
    // text after the fixed heading: the reason given by the system.
    EXPECT_FALSE(validate_folders(src, tmp.file("tiedosto") + "/kohde", warned, prompts));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].startsWith("error: Kohdekansioon ei voida kirjoittaa.\n\n"));
    EXPECT_GT(prompts.shown[0].size(), QString("error: Kohdekansioon ei voida kirjoittaa.\n\n").size());
}

TEST_F(FolderValidation, UnwritableDestinationReportsTheSystemReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root can write anywhere";
    const QString src = dir("Kuvat");
    const QString locked = dir("lukittu");
    // The owner may read and enter the folder but not write to it, so creating kohde inside fails.
    // Root would succeed, hence the skip above.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(validate_folders(src, locked + "/kohde", warned, prompts));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_TRUE(prompts.shown[0].startsWith("error: Kohdekansioon ei voida kirjoittaa.\n\n"));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DestinationChecks, CloudNamesMatchWholeComponentsOnly) {
    EXPECT_TRUE(is_cloud_path("/home/a/OneDrive/Kuvat"));
    EXPECT_TRUE(is_cloud_path("/home/a/Google Drive"));
    // A name that only begins with a cloud folder name, as in OneDrive - Firma, or merely contains
    // one, as in MyDropbox, is not matched.
    EXPECT_FALSE(is_cloud_path("/home/a/OneDrive - Firma/Kuvat"));
    EXPECT_FALSE(is_cloud_path("/home/a/MyDropbox"));
}

TEST(DestinationChecks, PathLengthLimitIs240) {
    EXPECT_TRUE(safe_path_length(QString(240, 'a')));
    EXPECT_FALSE(safe_path_length(QString(241, 'a')));
}

TEST(DestinationChecks, FreeSpaceOfMissingFolderComesFromNearestAncestor) {
    test::TempFolder tmp;
    auto missing = disk_free_bytes(tmp.path() + "/ei/ole/vielä");
    auto existing = disk_free_bytes(tmp.path());
    ASSERT_TRUE(missing && existing);
    // The two readings are taken moments apart on the same disk, so a 64 MiB tolerance absorbs
    // changes made by other processes in between.
    EXPECT_NEAR(double(*missing), double(*existing), 64.0 * 1024 * 1024);
    EXPECT_EQ(expand_home("~/x"), QDir::homePath() + "/x");
}

}  // namespace
}  // namespace arkistomo
