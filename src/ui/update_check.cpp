#include "ui/update_check.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include "transfer/error_masking.h"
#include "vocabulary/vocabulary.h"

namespace arkistomo {

namespace {

constexpr int TIMEOUT_MS = 6000;

UpdateDone failure(const QString& description) {
    UpdateDone done;
    done.error = sanitize_error(description);
    return done;
}

}  // namespace

std::array<long long, 3> semver(const QString& value) {
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    std::array<long long, 3> parts{0, 0, 0};
    auto matches = digits.globalMatch(value);
    for (std::size_t i = 0; i < parts.size() && matches.hasNext(); ++i)
        parts[i] = matches.next().captured().left(18).toLongLong();
    return parts;
}

bool is_web_address(const QString& url) {
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

UpdateDone fetch_update_document(const QString& url) {
    // Only the web: an address of another kind (a local file, say) set in a
    // hand-edited settings file is not read.
    if (!is_web_address(url)) return failure(QStringLiteral("Päivitysosoite ei ole http- tai https-osoite"));
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url.trimmed())};
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Arkistomo/") + APP_VERSION);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TIMEOUT_MS);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    reply->deleteLater();
    // The transfer time-out ends the request as a cancel would, and Qt then
    // says "operation cancelled", although nobody cancelled anything.
    if (reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        return failure(QStringLiteral("Päivityspalvelin ei vastannut %1 sekunnin kuluessa")
                           .arg(TIMEOUT_MS / 1000));
    if (reply->error() != QNetworkReply::NoError) return failure(reply->errorString());
    const QByteArray body = reply->readAll();
    // The parser rejects bytes that are not UTF-8 as well as broken JSON.
    nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (document.is_discarded()) return failure(QStringLiteral("Päivitystiedosto ei ole kelvollista JSON-tekstiä"));
    if (!document.is_object()) return failure(QStringLiteral("Päivitystiedosto ei ole JSON-objekti"));
    UpdateDone done;
    done.document = std::move(document);
    return done;
}

}  // namespace arkistomo
