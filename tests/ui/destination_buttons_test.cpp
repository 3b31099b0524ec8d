// The history, resume and undo buttons follow what the typed destination
// holds, looked up off the window's thread.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "transfer/move_manifest.h"
#include "transfer/run_history.h"
#include "ui/window_harness.h"

namespace arkistomo {
namespace {

using test::process_until;
using test::WindowHarness;

// A destination that answers only when let go, as a network share that has
// gone away does after its time-out; it waits at most ten seconds.
class SlowShare {
public:
    DestinationFindings answer(const QString& destination, const DestinationFindings& findings) {
        std::unique_lock lock(mutex_);
        asked_.push_back(destination);
        asked_on_ = std::this_thread::get_id();
        // The wait ends when let_go has set open_ or after ten seconds, whichever comes first; the
        // predicate also absorbs spurious wake-ups. Either way the given findings are returned and
        // counted, so a time-out still yields an answer.
        let_go_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
        ++answered_;
        return findings;
    }
    // open_ is set under the same lock the waiter checks, so a let_go that comes before answer
    // starts waiting is not lost. notify_all releases every call still hanging.
    void let_go() {
        std::lock_guard lock(mutex_);
        open_ = true;
        let_go_.notify_all();
    }
    bool asked(const QString& destination) const {
        std::lock_guard lock(mutex_);
        return asked_.contains(destination);
    }
    // Holds only the thread of the latest call, which is enough for tests that make one slow call.
    std::thread::id asked_on() const {
        std::lock_guard lock(mutex_);
        return asked_on_;
    }
    int answered() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    // Mutable so the const getters can lock it while answer runs on another thread.
    mutable std::mutex mutex_;
    std::condition_variable let_go_;
    bool open_ = false;
    QStringList asked_;
    std::thread::id asked_on_;
    int answered_ = 0;
};

// True only when all three destination buttons are off at once.
bool all_disabled(const WindowHarness& h) {
    return !h.ui().undo->isEnabled() && !h.ui().history->isEnabled() && !h.ui().resume->isEnabled();
}

TEST(DestinationButtons, TypingADestinationNeverWaitsForTheDisk) {
    WindowHarness h;
    // A predicate that is never true just turns the event loop for 400 ms, letting the window's
    // startup look finish before the looker is replaced.
    process_until([] { return false; }, 400);  // the window's own first look
    // The lambda copies the shared pointer, so the share stays alive for as long as any copy of
    // the looker is held.
    auto share = std::make_shared<SlowShare>();
    h.set_destination_looker([share](const QString& destination) {
        return share->answer(destination, {true, true, true});
    });

    h.ui().destination->setText(h.destination());
    // Checked right after setText with no events processed, so the buttons must be switched off
    // synchronously.
    EXPECT_TRUE(all_disabled(h)) << "what was found belongs to the folder named before";
    // The event loop keeps turning while the look hangs.
    ASSERT_TRUE(process_until([&] { return share->asked(h.destination()); }, 5000));
    process_until([] { return false; }, 300);
    // The looker ran on a thread other than the test's, so setText and the event loop never
    // blocked on it.
    EXPECT_NE(share->asked_on(), std::this_thread::get_id());
    EXPECT_TRUE(all_disabled(h));

    share->let_go();
    ASSERT_TRUE(process_until([&] { return h.ui().undo->isEnabled(); }, 5000));
    EXPECT_TRUE(h.ui().history->isEnabled());
    EXPECT_TRUE(h.ui().resume->isEnabled());
}

TEST(DestinationButtons, TheStartNeverWaitsForTheSavedDestination) {
    WindowHarness h;
    h.fill_folders();
    auto share = std::make_shared<SlowShare>();
    const QString offer =
        QStringLiteral("Keskeytynyt ajo löytyi: 3 tiedostoa voidaan jatkaa turvallisesti.");
    // The offer text rides in the findings; once released, it must appear verbatim in the status
    // label.
    h.set_destination_looker([share, offer](const QString& destination) {
        return share->answer(destination, {false, true, false, offer});
    });
    h.restart();  // on the saved settings, the destination among them
    ASSERT_TRUE(process_until([&] { return share->asked(h.destination()); }, 5000));
    process_until([] { return false; }, 700);  // past the moment the offer is made
    EXPECT_NE(share->asked_on(), std::this_thread::get_id());
    // 700 ms after the look began, the hanging answer must not have reached the status label yet.
    EXPECT_NE(h.ui().status->text(), offer);
    EXPECT_TRUE(all_disabled(h));

    share->let_go();
    ASSERT_TRUE(process_until([&] { return h.ui().status->text() == offer; }, 5000));
    EXPECT_TRUE(h.ui().resume->isEnabled());
    EXPECT_FALSE(h.ui().undo->isEnabled());
}

TEST(DestinationButtons, AnAnswerForAFolderNoLongerNamedIsDropped) {
    WindowHarness h;
    process_until([] { return false; }, 400);
    const QString first = QDir(h.destination()).filePath(QStringLiteral("eka"));
    const QString second = QDir(h.destination()).filePath(QStringLiteral("toka"));
    auto share = std::make_shared<SlowShare>();
    // Only the first folder hangs. The second is answered at once and never touches the share, so
    // answered counts only the first.
    h.set_destination_looker([share, first](const QString& destination) {
        if (destination == first) return share->answer(destination, {true, true, true});
        return DestinationFindings{true, false, false};
    });

    h.ui().destination->setText(first);
    ASSERT_TRUE(process_until([&] { return share->asked(first); }, 5000));
    h.ui().destination->setText(second);
    // History turns on from the second folder's answer while the first is still hanging.
    ASSERT_TRUE(process_until([&] { return h.ui().history->isEnabled(); }, 5000));

    share->let_go();
    // The first answer has now been returned. The extra 500 ms gives it time to arrive, and the
    // buttons must still show the second folder's findings.
    ASSERT_TRUE(process_until([&] { return share->answered() == 1; }, 5000));
    process_until([] { return false; }, 500);  // the late answer reaches the window
    EXPECT_TRUE(h.ui().history->isEnabled());
    EXPECT_FALSE(h.ui().undo->isEnabled());
    EXPECT_FALSE(h.ui().resume->isEnabled());
}

// No looker is set here, so the window reads the manifest and history written into the
// destination. One manifest entry and one history record turn on undo and history but not resume.
TEST(DestinationButtons, TheDiskIsReadWhenNoOneStandsIn) {
    WindowHarness h;
    write_move_manifest(
        h.destination(),
        {ManifestEntry{h.src(QStringLiteral("a.jpg")),
                       QDir(h.destination()).filePath(QStringLiteral("a.jpg")), 1, QString()}});
    write_history(h.destination(), {nlohmann::ordered_json{{"mode", "move"}}});
    h.fill_folders();
    ASSERT_TRUE(process_until([&] { return h.ui().undo->isEnabled(); }, 5000));
    EXPECT_TRUE(h.ui().history->isEnabled());
    EXPECT_FALSE(h.ui().resume->isEnabled());
    h.ui().destination->setText(QString());
    // Emptying the field turns every button off at once, without waiting for a look.
    EXPECT_TRUE(all_disabled(h));
}

TEST(DestinationButtons, LoadingAWorkflowLooksAtItsDestination) {
    test::TempFolder tmp;
    const QString destination = tmp.file(QStringLiteral("arkisto"));
    write_move_manifest(
        destination,
        {ManifestEntry{tmp.file(QStringLiteral("a.jpg")),
                       QDir(destination).filePath(QStringLiteral("a.jpg")), 1, QString()}});
    const QString settings = tmp.file(QStringLiteral("asetukset/asetukset.json"));
    QDir().mkpath(QFileInfo(settings).absolutePath());
    // The path is given forward slashes so that backslashes do not become escapes inside the JSON
    // string.
    test::write_file(settings, QString(R"({"profiles": {"Arkisto": {"destination": "%1"}}})")
                                   .arg(QDir::fromNativeSeparators(destination))
                                   .toUtf8());
    WindowHarness h(settings);
    process_until([] { return false; }, 400);
    // The window's own settings name no destination, so undo stays off until the profile is
    // loaded.
    EXPECT_FALSE(h.ui().undo->isEnabled());
    h.ui().profile->setCurrentIndex(0);
    h.ui().profile_load->click();
    ASSERT_TRUE(process_until([&] { return h.ui().undo->isEnabled(); }, 5000));
    EXPECT_FALSE(h.ui().resume->isEnabled());
}

}  // namespace
}  // namespace arkistomo
