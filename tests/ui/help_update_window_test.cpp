// Help documents, the error report and the update check, driven as a user
// would; the update server is a small HTTP server on 127.0.0.1.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>

#include "settings/settings_payload.h"
#include "ui/help_window.h"
#include "ui/update_check.h"
#include "window_harness.h"

namespace arkistomo {
namespace {

using test::WindowHarness;

// The first click comes before any help file exists, so the window reports the full path it looked
// in, written with native separators, and opens no help window; the second click, after the file
// is written into the data folder, opens it.
TEST(HelpWindow, ShowsTheDocumentOrSaysWhereItWasLookedFor) {
    WindowHarness h;
    h.ui().header_help->click();
    // Each message the window shows is read back from the harness's dialogs list, in the order
    // shown.
    ASSERT_EQ(h.dialogs().messages.size(), 1u);
    EXPECT_EQ(h.dialogs().messages[0].kind, MessageKind::Error);
    EXPECT_EQ(h.dialogs().messages[0].text,
              QStringLiteral("Ohjetiedostoa ei löytynyt:\n%1")
                  .arg(QDir::toNativeSeparators(QDir(h.data_folder()).filePath("OHJE_Arkistomo.txt"))));
    EXPECT_EQ(h.window().help_window(), nullptr);

    // The file starts with three escaped bytes ahead of the text, and the view below must equal
    // the text alone, so loading has to drop those bytes.
    test::write_file(QDir(h.data_folder()).filePath("OHJE_Arkistomo.txt"),
                     "\xEF\xBB\xBFNäin järjestät kuvasi.");
    h.ui().header_help->click();
    HelpWindow* window = h.window().help_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arkistomon ohje"));
    EXPECT_EQ(window->text_view()->toPlainText(), QStringLiteral("Näin järjestät kuvasi."));
    EXPECT_TRUE(window->text_view()->isReadOnly());
    // The status line names the window by its title, so a change to the title also changes this
    // text.
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Avattiin ohje: Arkistomon ohje"));
    // The path handed on is read from h.opened(); only its ending is compared, so the check holds
    // whichever separator form the window passes.
    window->open_file_button()->click();
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_TRUE(h.opened()[0].endsWith(QStringLiteral("OHJE_Arkistomo.txt")));
    window->close_button()->click();
}

TEST(ErrorReportWindow, SavesTheReportAndOffersToOpenIt) {
    WindowHarness h;
    // Filled folders give the report a source and a destination; the save path is placed in the
    // destination so that writing it succeeds.
    h.fill_folders();
    const QString path = QDir(h.destination()).filePath(QStringLiteral("raportti.txt"));
    // The save dialog answers with this path, and the later question whether to open the report is
    // answered yes, which is why the path then shows up in h.opened().
    h.dialogs().saves = {path};
    h.dialogs().answers = {true};
    h.ui().error_report->click();
    ASSERT_EQ(h.dialogs().save_requests.size(), 1u);
    const SaveFileRequest& request = h.dialogs().save_requests[0];
    EXPECT_EQ(request.title, QStringLiteral("Tallenna tekninen virheraportti"));
    EXPECT_TRUE(request.default_name.startsWith(QStringLiteral("Arkistomo_virheraportti_")));
    // Only the last part of the suggested start folder is compared, since the rest depends on
    // where the harness keeps its files.
    EXPECT_EQ(QDir(request.start_folder).dirName(), QStringLiteral("Arkistomo_raportit"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The version in the report's second line is the same one the window title shows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Arkistomo – tekninen virheraportti\nOhjelmaversio: 2.0.1\n")));
    // All four media types are listed, in this order, as the default options select them.
    EXPECT_TRUE(text.contains(QStringLiteral("\nValitut mediatyypit: Kuva, Oheistiedosto, RAW, Video\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n- Ei tallennettuja virheitä tässä istunnossa.\n")));
    EXPECT_EQ(h.dialogs().questions.back(),
              QStringLiteral("Virheraportti tallennettiin:\n%1\n\nAvataanko se nyt?").arg(path));
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_EQ(h.opened()[0], path);

    // The second save goes into folders that do not exist under the source, so writing fails; only
    // the fixed start of the error message is compared.
    h.dialogs().saves = {QDir(h.source()).filePath(QStringLiteral("ei/ole/raportti.txt"))};
    h.ui().error_report->click();
    EXPECT_TRUE(h.dialogs().messages.back().text.startsWith(
        QStringLiteral("Virheraportin tallennus epäonnistui: ")));
}

// Answers each path with a prepared response; "/hiljaa" is never answered.
class UpdateServer : public QTcpServer {
public:
    // Whole raw HTTP responses keyed by the request path, written back exactly as stored; serve()
    // fills them.
    std::map<QByteArray, QByteArray> responses;

    UpdateServer() {
        // One newConnection signal can stand for several connections, so the loop takes every
        // pending socket and gives each its own readyRead handler.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // peek leaves the bytes in the socket, so a request that arrives in pieces is
                    // read again whole on the next readyRead, until the blank line that ends the
                    // headers is there.
                    const QByteArray request = socket->peek(8192);
                    if (!request.contains("\r\n\r\n")) return;
                    // A request line such as "GET /uusi HTTP/1.1" splits on spaces into method,
                    // path and protocol, so the path is at index 1; value(1) gives empty bytes
                    // when it is missing, which then gets the 404.
                    const QByteArray path = request.split(' ').value(1);
                    // This socket is left open and unanswered, so the client can only stop by its
                    // own timeout.
                    if (path == "/hiljaa") return;
                    // count is checked before operator[], so an unknown path gets the 404 and is
                    // not inserted into the map.
                    socket->write(responses.count(path) ? responses[path]
                                                        : QByteArray("HTTP/1.1 404 Not Found\r\n"
                                                                     "Content-Length: 0\r\n\r\n"));
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system pick a free port, which url() reads back through serverPort();
        // the test asserts isListening in case this fails.
        listen(QHostAddress::LocalHost, 0);
    }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
    }
    // Content-Length is the byte size of the body: a 20-byte JSON text gets "Content-Length: 20".
    void serve(const QByteArray& path, const QByteArray& json) {
        responses[path] = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(json.size()) + "\r\n\r\n" + json;
    }
};

// Sets the update address as a settings file would and presses the button.
void check_updates(WindowHarness& h, const QString& url) {
    // The current payload is copied, only update_url is changed and the whole payload is applied,
    // as loading a settings file would do.
    auto payload = h.window().settings_payload();
    payload["update_url"] = url.toStdString();
    h.window().apply_settings_payload(payload);
    // The check answers later, with either a message or a question, so the wait ends as soon as
    // the sum of both grows past this count, or fails after 20 seconds.
    const auto shown = h.dialogs().messages.size() + h.dialogs().questions.size();
    h.ui().update_check->click();
    ASSERT_TRUE(test::process_until(
        [&] { return h.dialogs().messages.size() + h.dialogs().questions.size() > shown; }, 20000));
    // The predicate never holds, so events are processed for 50 ms more; this lets a message that
    // follows a question, as after a no answer, arrive before the test reads it.
    test::process_until([] { return false; }, 50);
}

TEST(UpdateCheck, AnswersEveryKindOfServerReply) {
    UpdateServer server;
    ASSERT_TRUE(server.isListening());
    server.serve("/uusi", R"({"version": "2.1", "notes": "Korjauksia.", "download_url": "https://esimerkki.fi/lataa"})");
    server.serve("/ilman-linkkia", R"({"version": "2.0.10"})");
    server.serve("/sama", R"({"version": "2.0.1", "download_url": "https://esimerkki.fi/lataa"})");
    server.serve("/lista", R"(["2.1"])");
    server.serve("/tiedosto-linkki", R"({"version": "3", "download_url": "file:///etc/passwd"})");
    WindowHarness h;
    auto& d = h.dialogs();

    // Declining the question leaves nothing opened and repeats the same text as a message.
    d.answers = {false};
    check_updates(h, server.url("/uusi"));
    const QString newer = QStringLiteral("Uusi versio 2.1 on saatavilla. Nykyinen versio on 2.0.1.\n\nKorjauksia.");
    EXPECT_EQ(d.questions.back(), newer + QStringLiteral("\n\nAvataanko lataussivu?"));
    EXPECT_EQ(d.messages.back().text, newer) << "no gives the message once more";
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Uusi versio 2.1 on saatavilla."));
    EXPECT_TRUE(h.ui().update_check->isEnabled());
    EXPECT_TRUE(h.opened().empty());

    // A yes answer opens the download address from the reply.
    d.answers = {true};
    check_updates(h, server.url("/uusi"));
    ASSERT_EQ(h.opened().size(), 1u);
    EXPECT_EQ(h.opened()[0], QStringLiteral("https://esimerkki.fi/lataa"));

    // Neither of the next two replies may ask anything: one has no download address at all and the
    // other's address is no web page.
    const auto questions = d.questions.size();
    check_updates(h, server.url("/ilman-linkkia"));
    EXPECT_EQ(d.messages.back().text,
              QStringLiteral("Uusi versio 2.0.10 on saatavilla. Nykyinen versio on 2.0.1."));
    check_updates(h, server.url("/tiedosto-linkki"));
    EXPECT_EQ(d.questions.size(), questions) << "only a web page is offered";
    EXPECT_EQ(h.opened().size(), 1u);

    // An equal version counts as up to date, so the message shows the current version in brackets.
    check_updates(h, server.url("/sama"));
    EXPECT_EQ(d.messages.back().text, QStringLiteral("Käytössä on uusin saatavilla oleva versio (2.0.1)."));
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Käytössä on uusin saatavilla oleva versio."));

    const QString failed = QStringLiteral(
        "Päivitystietoja ei voitu hakea. Tarkista internetyhteys tai päivitysosoite.\n\nTekninen tieto: ");
    // A JSON array is valid JSON but not an object, and the check turns it into a failure with its
    // own technical text.
    check_updates(h, server.url("/lista"));
    EXPECT_EQ(d.messages.back().text, failed + QStringLiteral("Päivitystiedosto ei ole JSON-objekti"));
    EXPECT_EQ(h.ui().status->text(), QStringLiteral("Päivitystietoja ei saatu."));
    // This path has no prepared response, so the server answers 404; only the fixed start is
    // compared.
    check_updates(h, server.url("/puuttuu"));
    EXPECT_TRUE(d.messages.back().text.startsWith(failed));
    // The check gives up after 6 seconds, well inside check_updates' 20-second wait.
    check_updates(h, server.url("/hiljaa"));
    EXPECT_EQ(d.messages.back().text,
              failed + QStringLiteral("Päivityspalvelin ei vastannut 6 sekunnin kuluessa"))
        << "a server that never answers times out, and nobody cancelled it";

    // With an empty address no request is made and the message comes at once, so it is counted
    // right after the click without waiting.
    const auto before = d.messages.size();
    auto payload = h.window().settings_payload();
    payload["update_url"] = "";
    h.window().apply_settings_payload(payload);
    h.ui().update_check->click();
    ASSERT_EQ(d.messages.size(), before + 1);
    EXPECT_EQ(d.messages.back().text,
              QStringLiteral("Päivitysosoitetta ei ole määritetty. Katso JULKAISUOHJE_2_0_1.txt."));
}

// Missing parts count as zero, a text with no number gives all zeros, and the three numbers
// compare one after another, so 10 beats 9 where text order would not; a suffix never makes a
// version newer than its release.
TEST(UpdateCheck, ComparesVersionsAsNumberTriples) {
    using V = std::array<long long, 3>;
    EXPECT_EQ(semver(QStringLiteral("2.0.10")), (V{2, 0, 10}));
    EXPECT_EQ(semver(QStringLiteral("2.1")), (V{2, 1, 0}));
    EXPECT_EQ(semver(QStringLiteral("versio")), (V{0, 0, 0}));
    EXPECT_GT(semver(QStringLiteral("2.0.10")), semver(QStringLiteral("2.0.9")));
    EXPECT_FALSE(semver(QStringLiteral("2.0.1-beta")) > semver(QStringLiteral("2.0.1")));
}

}  // namespace
}  // namespace arkistomo
