/*
 * Tests the LibreTranslate engine against a local HTTP peer that answers one request with a canned
 * reply and records the request it got. Each test starts a peer, points the engine at the peer's
 * URL, and runs translate on a second thread through callOnWorker, so the test thread stays free
 * to serve the peer's socket while it waits. The checks cover the request line and JSON body sent,
 * and the status and exact error text returned for a rejected key, a non-JSON answer, a silent
 * close and a refused connection.
 */
#include "server/LibreTranslateEngine.h"

#include "support/WaitFor.h"

#include "server/ServerStatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// A one-answer HTTP peer: reads a request with its body, records it, sends the canned answer.
class HttpPeer : public QObject {
public:
    explicit HttpPeer(QByteArray canned) : answer(std::move(canned)) {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            // readyRead can fire several times for one request, so bytes build up in request, and
            // the handler returns early until both the blank line that ends the headers and the
            // whole body have arrived.
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                const qsizetype end = request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const auto header = request.left(end).toLower();
                const qsizetype at = header.indexOf("content-length:");
                // The headers are lowercased so any capitalisation matches. 15 is the length of
                // "content-length:", so "content-length: 42\r\n" yields 42. With no such header
                // the body counts as empty.
                const int length =
                    at < 0 ? 0 : header.mid(at + 15).split('\r').first().trimmed().toInt();
                if (request.size() < end + 4 + length)
                    return;
                body = request.mid(end + 4, length);
                // An empty canned answer makes the peer close without writing anything, which the
                // "silent" row relies on.
                if (!answer.isEmpty())
                    socket->write(answer);
                socket->disconnectFromHost();
            });
        });
    }
    // The port is the one chosen at listen time; the "/base" path lets the first test check that
    // the engine posts to "/base/translate" beneath it.
    QUrl url() const { return QUrl(QString("http://127.0.0.1:%1/base").arg(server.serverPort())); }

    QTcpServer server;
    QByteArray answer;
    QByteArray request;
    QByteArray body;
};

QByteArray httpAnswer(int status, const QByteArray& json) {
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n" + json;
}

// Waits up to 20 seconds in WaitFor, so the peer's handlers on this thread can still run. The
// lambda copies direction and text by value, so the worker never refers to this frame's locals.
EngineResult callOnWorker(LibreTranslateEngine& engine, int32_t direction, std::string text) {
    auto future = std::async(std::launch::async, [&engine, direction, text] {
        return engine.translate(direction, text);
    });
    testsupport::WaitFor(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        20000);
    return future.get();
}

TEST(LibreTranslateEngine, PostsTheTextAndReadsTheTranslation) {
    HttpPeer peer(httpAnswer(200, R"({"translatedText":"Bonjour \u00e0 tous"})"));
    // Direction 2 is sent as source "en" and target "fr", as the JSON check below expects; the key
    // must go in the body as api_key.
    LibreTranslateEngine engine({peer.url(), "s3cret", std::chrono::milliseconds(5000)});
    const EngineResult result = callOnWorker(engine, 2, "Hello everyone");
    ASSERT_EQ(result.status, 0u) << result.error;
    EXPECT_EQ(result.text, "Bonjour \xc3\xa0 tous");
    EXPECT_TRUE(peer.request.startsWith("POST /base/translate HTTP/1.1\r\n"));
    const QJsonObject sent = QJsonDocument::fromJson(peer.body).object();
    EXPECT_EQ(sent, (QJsonObject{{"q", "Hello everyone"},
                                 {"source", "en"},
                                 {"target", "fr"},
                                 {"format", "text"},
                                 {"api_key", "s3cret"}}));
}

struct FailureRow {
    const char* name;
    QByteArray answer;
    uint32_t status;
    std::string error;
};

void PrintTo(const FailureRow& row, std::ostream* os) {
    *os << row.name;
}

class LibreTranslateFailure : public testing::TestWithParam<FailureRow> {};

// The error must equal the row's text exactly, so neither the key nor the words sent may appear in
// it.
TEST_P(LibreTranslateFailure, GivesAStatusAndAReasonWithoutSecrets) {
    HttpPeer peer(GetParam().answer);
    LibreTranslateEngine engine({peer.url(), "s3cret", std::chrono::milliseconds(1500)});
    const EngineResult result = callOnWorker(engine, 0, "private words");
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LibreTranslateFailure,
    testing::Values(FailureRow{"badKey", httpAnswer(403, R"({"error":"Invalid API key"})"),
                               serverstatus::engineFailed, "HTTP 403: Invalid API key"},
                    FailureRow{"notJson", httpAnswer(200, "<html>"), serverstatus::engineFailed,
                               "answer without translatedText"},
                    FailureRow{"silent", QByteArray(), serverstatus::engineFailed,
                               "RemoteHostClosedError"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibreTranslateEngine, RefusedConnectionIsAFailure) {
    // Listening and then closing leaves a port that nothing listens on, so the engine's connection
    // is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    LibreTranslateEngine engine(
        {QUrl(QString("http://127.0.0.1:%1").arg(port)), "", std::chrono::milliseconds(2000)});
    EXPECT_EQ(callOnWorker(engine, 0, "x").status, serverstatus::engineFailed);
    // An engine built with a file URL reports direction 0 as not served.
    EXPECT_FALSE(LibreTranslateEngine({QUrl("file:///x"), "", {}}).serves(0));
}

} // namespace
