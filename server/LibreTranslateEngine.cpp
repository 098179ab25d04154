/*
 * Sends one text to a LibreTranslate-compatible HTTP service and waits for the answer inside a
 * local event loop on the calling thread. serves checks only that a valid http or https address is
 * set, so with one set every valid direction counts as served. translate builds the JSON body from
 * the direction's two-letter codes and posts it to the base path with "translate" appended. It
 * aborts on timeout or on an oversized answer, and reports cancellation, a status other than 200
 * or a missing translatedText as failures with short reasons.
 */
#include "LibreTranslateEngine.h"

#include "Directions.h"
#include "ServerStatus.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

LibreTranslateEngine::LibreTranslateEngine(LibreTranslateOptions options)
    : options(std::move(options)) {}

bool LibreTranslateEngine::serves(int32_t direction) const {
    return directions::isValid(direction) && options.url.isValid() &&
           (options.url.scheme() == "http" || options.url.scheme() == "https");
}

EngineResult LibreTranslateEngine::translate(int32_t direction, const std::string& utf8) {
    if (!serves(direction))
        return EngineResult::failure(serverstatus::notServed, "no service address set");

    QJsonObject body{{"q", QString::fromStdString(utf8)},
                     {"source", QString::fromLatin1(directions::source(direction))},
                     {"target", QString::fromLatin1(directions::target(direction))},
                     {"format", "text"}};
    if (!options.apiKey.empty())
        body.insert("api_key", QString::fromStdString(options.apiKey));

    QUrl endpoint = options.url;
    // Adds exactly one slash: "/api/" and "/api" both become "/api/translate".
    endpoint.setPath(endpoint.path().endsWith('/') ? endpoint.path() + "translate"
                                                   : endpoint.path() + "/translate");
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Qt's transfer timeout ends a stalled transfer, while the single-shot timer below also caps
    // the total wait.
    request.setTransferTimeout(int(options.timeout.count()));

    // Each call runs on an engine worker thread with no event loop of its own, so it brings
    // one, and a manager that lives as long as the call.
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkReply* reply =
        manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                     [reply](qint64 received, qint64) {
                         // received counts the bytes so far. Past maxAnswerSize (1 MiB) the reply
                         // is aborted, which shows up as a cancelled operation and is then
                         // reported as a timeout.
                         if (received > maxAnswerSize)
                             reply->abort();
                     });
    // The timer and both handlers have loop as their context, so none of them fires after loop is
    // destroyed at the end of this call.
    QTimer::singleShot(options.timeout, &loop, [reply] { reply->abort(); });
    // A reply that finished before its signals were connected would never quit the loop.
    if (!reply->isFinished())
        loop.exec();

    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError networkError = reply->error();
    // Status, body and error are all read out before the reply is handed over for deletion.
    reply->deleteLater();

    const QJsonObject json = QJsonDocument::fromJson(answer).object();
    // Checked before the HTTP status, because an aborted reply, by the timer or by the size cap,
    // has status 0.
    if (networkError == QNetworkReply::OperationCanceledError)
        return EngineResult::failure(serverstatus::engineTimeout,
                                     "the service did not answer in time");
    if (httpStatus != 200) {
        std::string reason = "HTTP " + std::to_string(httpStatus);
        // A service's error message is cut to 200 characters. With no error field and status 0,
        // meaning no HTTP answer at all, the reason becomes the error's enum name, such as
        // "HostNotFoundError", in place of "HTTP 0".
        if (json.contains("error"))
            reason += ": " + json.value("error").toString().left(200).toStdString();
        else if (httpStatus == 0)
            // The error's name, not its text: Qt's texts may quote the URL and its credentials.
            reason = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(networkError);
        return EngineResult::failure(serverstatus::engineFailed, reason);
    }
    const QJsonValue translated = json.value("translatedText");
    if (!translated.isString())
        return EngineResult::failure(serverstatus::engineFailed, "answer without translatedText");
    return EngineResult::success(translated.toString().toStdString());
}
